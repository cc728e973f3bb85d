#pragma once
// A terminfo entry, loaded and freed. term.h defines a macro for every
// capability name (lines, columns, scroll_forward, ...), so it is included
// only in terminfo.cpp.

#include <memory>
#include <string>

namespace kvl {

class Terminfo {
 public:
  // Nothing when terminfo does not know `name`. The output speed, which
  // decides how padding is sent, is that of standard output.
  static std::unique_ptr<Terminfo> load(const std::string& name);
  // Only load() constructs one.
  class Passkey {
    friend class Terminfo;
    Passkey() = default;
  };
  Terminfo(const Passkey&, void* terminal) : terminal_(terminal) {}
  ~Terminfo();
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;

  // Empty when the terminal does not have it.
  std::string string(const char* capability) const;
  bool flag(const char* capability) const;
  // Negative when the terminal does not have it.
  int number(const char* capability) const;
  // A parameterised string with its parameters filled in (padding kept).
  std::string format(const std::string& capability, long first, long second = 0) const;
  // Appends `capability` to `out` as the terminal is to receive it: through
  // tputs, which turns its padding ("$<5>") into pad characters at the
  // line's speed, or into nothing where the terminal has flow control.
  // `affected_lines` scales proportional padding ("$<2*>").
  void put(const std::string& capability, std::string& out, int affected_lines = 1) const;

 private:
  void select() const;
  void* terminal_;  // TERMINAL*
};

}  // namespace kvl
