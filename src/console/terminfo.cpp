#include "console/terminfo.h"

#include <curses.h>
#include <term.h>

namespace kvl {

std::unique_ptr<Terminfo> Terminfo::load(const std::string& name) {
  if (name.empty()) return nullptr;
  int status = 0;
  // With a status pointer setupterm reports instead of printing and exiting.
  if (setupterm(name.c_str(), 1, &status) != OK) return nullptr;
  return std::make_unique<Terminfo>(Passkey(), cur_term);
}

Terminfo::~Terminfo() { del_curterm(static_cast<TERMINAL*>(terminal_)); }

std::string Terminfo::string(const char* capability) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  const char* value = tigetstr(capability);
  // NULL for a missing capability, (char*)-1 for a name that is no string.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool Terminfo::flag(const char* capability) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  return tigetflag(capability) > 0;
}

int Terminfo::number(const char* capability) const {
  set_curterm(static_cast<TERMINAL*>(terminal_));
  return tigetnum(capability);
}

std::string Terminfo::format(const std::string& capability, long first, long second) {
  const char* value = tiparm(capability.c_str(), first, second);
  return value ? std::string(value) : std::string();
}

}  // namespace kvl
