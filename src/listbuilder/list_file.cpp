#include "listbuilder/list_file.h"

#include <algorithm>
#include <cstring>

namespace kvl {

ListFile::ListFile(std::unique_ptr<File> file, std::size_t buffer_size)
    : file_(std::move(file)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(std::make_unique<char[]>(buffer_size_)) {}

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

void ListFile::close() {
  if (!file_) return;
  const std::size_t waiting = pending_;
  pending_ = 0;
  std::unique_ptr<File> file = std::move(file_);  // closed from here on, whatever happens
  if (waiting > 0) file->write(buffer_.get(), waiting);
  file->close();
}

}  // namespace kvl
