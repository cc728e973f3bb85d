#pragma once
// Files named the DOS way ("DIRS.LST" in the current directory, or a host
// path from a redirection), each opened close-on-exec.

#include <memory>
#include <string_view>

#include "platform/posix/descriptor.h"
#include "platform/system.h"

namespace kvl {

class PosixFile : public File {
 public:
  explicit PosixFile(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
  std::size_t read(char* data, std::size_t size) override;
  void write(const char* data, std::size_t size) override;
  void close() override;

 private:
  Descriptor descriptor_;
};

// The run's own files: the host file of exactly the spelling given, a
// regular file never reached through a symbolic link.
std::unique_ptr<File> open_named_for_reading(std::string_view name);
std::unique_ptr<File> open_named_for_writing(std::string_view name);
void delete_named_file(std::string_view name);
// A name the user typed, matched without case (resolve_file_name), and
// written as a shell's ">" writes it.
std::unique_ptr<File> open_typed_for_writing(std::string_view name);

// For tests only: called between the look at a run file's kind and its
// opening, where a neighbour could swap the file for another kind. The
// programs never set one.
void set_between_look_and_open(void (*hook)(int directory, const char* name));

}  // namespace kvl
