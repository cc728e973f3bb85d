#pragma once
// Where a command's output goes: the redirection's file, or standard output.
// Lines are gathered in one large buffer and written out in big pieces, so a
// listing of 100,000 entries costs a few dozen writes and no per-line work.

#include <string>

#include "platform/system.h"

namespace kvl {

class CommandOutput {
 public:
  // `file` may be null: standard output then. The file stays the caller's.
  CommandOutput(System& system, File* file);

  // Append here, then call written().
  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it is nearly full.
  void written() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // Writes out whatever is gathered; raises when the file refuses it.
  void flush();

 private:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;
  static constexpr std::size_t kFlushAt = kCapacity - 4096;

  System& system_;
  File* file_;
  std::string buffer_;
};

}  // namespace kvl
