#pragma once
// Files named the DOS way ("DIRS.LST" in the current directory, or a path
// from a redirection), opened without inheritance: a child gets only the
// standard handles.

#include <memory>
#include <string_view>

#include "platform/system.h"
#include "platform/windows/handle.h"

namespace kvl {

class WindowsFile : public File {
 public:
  explicit WindowsFile(Handle handle) : handle_(std::move(handle)) {}
  std::size_t read(char* data, std::size_t size) override;
  void write(const char* data, std::size_t size) override;
  void close() override;

 private:
  Handle handle_;
};

// The run's own files: a file on a disk, never a reparse point (a symbolic
// link, a junction) or a directory, a pipe or a device.
std::unique_ptr<File> open_windows_file_for_reading(std::string_view name);
std::unique_ptr<File> open_windows_file_for_writing(std::string_view name);
void delete_windows_file(std::string_view name);
// A name the user typed: written as cmd.exe's ">" writes it, links followed.
std::unique_ptr<File> open_windows_typed_file_for_writing(std::string_view name);

}  // namespace kvl
