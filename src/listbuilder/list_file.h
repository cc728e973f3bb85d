#pragma once
// The list file "DIRS.KVL", written through one buffer. Lines reach the
// disk when the buffer fills or at close; nothing is written on
// destruction, so a failure screen always comes before the end step writes.

#include <memory>
#include <string_view>

#include "platform/system.h"

namespace kvl {

class ListFile {
 public:
  // Lines are written out in pieces of `buffer_size` bytes (the host's).
  ListFile(std::unique_ptr<File> file, std::size_t buffer_size);

  void append(std::string_view bytes);
  // Writes out the pending lines and closes. It counts as closed even when
  // that fails; the lines that were waiting are then lost.
  void close();
  bool is_open() const { return open_; }

 private:
  void write_out();

  std::unique_ptr<File> file_;
  std::size_t buffer_size_;
  // One buffer for the whole run: where memory is short, a second one for
  // the lines being written would not fit.
  std::unique_ptr<char[]> buffer_;
  std::size_t pending_ = 0;
  bool open_ = true;
};

}  // namespace kvl
