#pragma once
// A terminfo entry, loaded and freed. term.h defines a macro for every
// capability name (lines, columns, scroll_forward, ...), so it is included
// only in terminfo.cpp.

#include <memory>
#include <string>

namespace kvl {

class Terminfo {
 public:
  // Nothing when terminfo does not know `name`.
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
  // A parameterised string with its parameters filled in.
  static std::string format(const std::string& capability, long first, long second = 0);

 private:
  void* terminal_;  // TERMINAL*
};

}  // namespace kvl
