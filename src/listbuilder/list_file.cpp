#include "listbuilder/list_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "listbuilder/unfilled_bytes.h"
#include "platform/trap.h"

namespace kvl {

// Only the bytes appended are written out: the buffer is not zero-filled.
ListFile::ListFile(std::unique_ptr<File> file, std::size_t buffer_size)
    : file_(std::move(file)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(unfilled_bytes(buffer_size_)) {}

void ListFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(buffer_size_ - pending_, bytes.size());
    std::memcpy(buffer_.get() + pending_, bytes.data(), taken);
    pending_ += taken;
    bytes.remove_prefix(taken);
    if (pending_ == buffer_size_) write_out();
  }
}

// The pending lines are taken off the buffer before they are written: a
// write that fails loses them, and nothing writes them a second time.
void ListFile::write_out() {
  const std::size_t waiting = pending_;
  pending_ = 0;
  if (waiting > 0) file_->write(buffer_.get(), waiting);
}

// A failure may drop this frame without its destructors (the DOS build's
// trap jumps): the file stays the member's until the list file goes, and it
// is closed here even when the last write fails. That write's failure is
// the one raised; the close after it is quiet.
void ListFile::close() {
  if (!open_) return;
  open_ = false;  // closed from here on, whatever happens
  const std::size_t waiting = pending_;
  pending_ = 0;
  const std::optional<Failure> unwritten = failure_of(
      [&] {
        if (waiting > 0) file_->write(buffer_.get(), waiting);
      },
      RaisePosition::ListFileClosing);
  if (unwritten) {
    failure_of([&] { file_->close(); }, RaisePosition::ListFileClosing);
    raise_failure(*unwritten);
  }
  file_->close();
}

}  // namespace kvl
