#pragma once
// Where a command's output goes: the redirection's file, or standard output.
// Lines are gathered in one buffer of the host's size and written out in big
// pieces, so a listing of 100,000 entries costs a few dozen writes and no
// per-line work.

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
    if (buffer_.size() >= flush_at_) flush();
  }
  // Writes out whatever is gathered; raises when the file refuses it.
  void flush();

 private:
  System& system_;
  std::size_t flush_at_;  // room for one more line below the buffer's size
  File* file_;
  std::string buffer_;
};

}  // namespace kvl
