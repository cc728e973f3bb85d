#include "console/terminfo.h"

#include <curses.h>
#include <term.h>

namespace kvl {

namespace {

// tputs hands its output to a plain function, one byte at a time.
std::string* g_sink = nullptr;

int append_to_sink(SCREEN*, int byte) {
  g_sink->push_back(static_cast<char>(byte));
  return byte;
}

// The plain tputs, with no curses screen, pads every "$<n>" whatever the
// terminal; through a screen that holds the entry it honours the entry's
// flow control (xon) and padding speed (pb) as terminfo means them. ncurses
// keeps one such screen for the process.
SCREEN* output_screen() { return new_prescr(); }

}  // namespace

std::unique_ptr<Terminfo> Terminfo::load(const std::string& name) {
  if (name.empty()) return nullptr;
  int status = 0;
  // With a status pointer setupterm reports instead of printing and exiting.
  if (setupterm(name.c_str(), 1, &status) != OK) return nullptr;
  return std::make_unique<Terminfo>(Passkey(), cur_term);
}

Terminfo::~Terminfo() {
  if (SCREEN* screen = output_screen()) set_curterm_sp(screen, nullptr);
  del_curterm(static_cast<TERMINAL*>(terminal_));
}

// Several entries may be loaded at once (tests do): each call works on its own.
void Terminfo::select() const {
  if (SCREEN* screen = output_screen()) {
    set_curterm_sp(screen, static_cast<TERMINAL*>(terminal_));
  } else {
    set_curterm(static_cast<TERMINAL*>(terminal_));
  }
}

std::string Terminfo::string(const char* capability) const {
  select();
  const char* value = tigetstr(capability);
  // NULL for a missing capability, (char*)-1 for a name that is no string.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool Terminfo::flag(const char* capability) const {
  select();
  return tigetflag(capability) > 0;
}

int Terminfo::number(const char* capability) const {
  select();
  return tigetnum(capability);
}

std::string Terminfo::format(const std::string& capability, long first, long second) const {
  select();
  const char* value = tiparm(capability.c_str(), first, second);
  return value ? std::string(value) : std::string();
}

void Terminfo::put(const std::string& capability, std::string& out, int affected_lines) const {
  if (capability.empty()) return;
  select();
  g_sink = &out;
  tputs_sp(output_screen(), capability.c_str(), affected_lines, append_to_sink);
  g_sink = nullptr;
}

}  // namespace kvl
