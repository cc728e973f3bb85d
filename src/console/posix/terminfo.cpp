#include "console/posix/terminfo.h"

#include <curses.h>
#include <dlfcn.h>
#include <term.h>

namespace kvl {

namespace {

// The terminfo library, loaded on the first entry asked for: a run whose
// output is no terminal never maps it, and so starts faster. Without the
// library no entry loads, and the display is plain lines.
struct Library {
  decltype(&::setupterm) setupterm = nullptr;
  decltype(&::del_curterm) del_curterm = nullptr;
  decltype(&::set_curterm) set_curterm = nullptr;
  decltype(&::set_curterm_sp) set_curterm_sp = nullptr;
  decltype(&::new_prescr) new_prescr = nullptr;
  decltype(&::tigetstr) tigetstr = nullptr;
  decltype(&::tigetflag) tigetflag = nullptr;
  decltype(&::tigetnum) tigetnum = nullptr;
  decltype(&::tiparm) tiparm = nullptr;
  decltype(&::tputs_sp) tputs_sp = nullptr;
  TERMINAL** cur_term = nullptr;  // the entry setupterm loaded last

  bool complete() const {
    return setupterm && del_curterm && set_curterm && set_curterm_sp && new_prescr && tigetstr &&
           tigetflag && tigetnum && tiparm && tputs_sp && cur_term;
  }
};

template <typename T>
void resolve(void* handle, T& pointer, const char* name) {
  pointer = reinterpret_cast<T>(::dlsym(handle, name));
}

// Kept for the life of the process, as a linked library would be.
const Library* library() {
  static const Library* const loaded = []() -> const Library* {
    void* handle = ::dlopen(KVL_TERMINFO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static Library functions;
    resolve(handle, functions.setupterm, "setupterm");
    resolve(handle, functions.del_curterm, "del_curterm");
    resolve(handle, functions.set_curterm, "set_curterm");
    resolve(handle, functions.set_curterm_sp, "set_curterm_sp");
    resolve(handle, functions.new_prescr, "new_prescr");
    resolve(handle, functions.tigetstr, "tigetstr");
    resolve(handle, functions.tigetflag, "tigetflag");
    resolve(handle, functions.tigetnum, "tigetnum");
    resolve(handle, functions.tiparm, "tiparm");
    resolve(handle, functions.tputs_sp, "tputs_sp");
    resolve(handle, functions.cur_term, "cur_term");
    if (!functions.complete()) {
      ::dlclose(handle);
      return nullptr;
    }
    return &functions;
  }();
  return loaded;
}

// Only a loaded entry calls it, so the library is there.
const Library& lib() { return *library(); }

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
SCREEN* output_screen() { return lib().new_prescr(); }

}  // namespace

std::unique_ptr<Terminfo> Terminfo::load(const std::string& name) {
  if (name.empty()) return nullptr;
  if (library() == nullptr) return nullptr;
  int status = 0;
  // With a status pointer setupterm reports instead of printing and exiting.
  if (lib().setupterm(name.c_str(), 1, &status) != OK) return nullptr;
  return std::make_unique<Terminfo>(Passkey(), *lib().cur_term);
}

Terminfo::~Terminfo() {
  if (SCREEN* screen = output_screen()) lib().set_curterm_sp(screen, nullptr);
  lib().del_curterm(static_cast<TERMINAL*>(terminal_));
}

// Several entries may be loaded at once (tests do): each call works on its own.
void Terminfo::select() const {
  if (SCREEN* screen = output_screen()) {
    lib().set_curterm_sp(screen, static_cast<TERMINAL*>(terminal_));
  } else {
    lib().set_curterm(static_cast<TERMINAL*>(terminal_));
  }
}

std::string Terminfo::string(const char* capability) const {
  select();
  const char* value = lib().tigetstr(capability);
  // NULL for a missing capability, (char*)-1 for a name that is no string.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool Terminfo::flag(const char* capability) const {
  select();
  return lib().tigetflag(capability) > 0;
}

int Terminfo::number(const char* capability) const {
  select();
  return lib().tigetnum(capability);
}

std::string Terminfo::format(const std::string& capability, long first, long second) const {
  select();
  const char* value = lib().tiparm(capability.c_str(), first, second);
  return value ? std::string(value) : std::string();
}

void Terminfo::put(const std::string& capability, std::string& out, int affected_lines) const {
  if (capability.empty()) return;
  select();
  g_sink = &out;
  lib().tputs_sp(output_screen(), capability.c_str(), affected_lines, append_to_sink);
  g_sink = nullptr;
}

}  // namespace kvl
