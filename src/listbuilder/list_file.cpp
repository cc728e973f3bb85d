#include "listbuilder/list_file.h"

namespace kvl {

ListFile::ListFile(std::unique_ptr<File> file, std::size_t buffer_size)
    : file_(std::move(file)), buffer_size_(buffer_size) {
  pending_.reserve(buffer_size_);
}

void ListFile::append(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= buffer_size_) write_out();
}

void ListFile::write_out() {
  std::string waiting;
  waiting.swap(pending_);  // lost if the write fails
  pending_.reserve(buffer_size_);
  if (!waiting.empty()) file_->write(waiting.data(), waiting.size());
}

void ListFile::close() {
  if (!file_) return;
  std::string waiting;
  waiting.swap(pending_);
  std::unique_ptr<File> file = std::move(file_);  // closed from here on, whatever happens
  if (!waiting.empty()) file->write(waiting.data(), waiting.size());
  file->close();
}

}  // namespace kvl
