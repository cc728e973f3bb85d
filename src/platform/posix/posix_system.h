#pragma once
// The real System: the DOS view of a POSIX host. Drive C: is the host's "/",
// names are matched without case, listings show 8.3 names only.
// Each operation forwards to the file named after what it does:
// entry_search, posix_file, child_process, terminal_query.

#include <memory>

#include "platform/system.h"

namespace kvl {

class SearchWalks;

class PosixSystem : public System {
 public:
  PosixSystem();
  ~PosixSystem() override;

  std::vector<std::string> environment() override;
  std::string own_directory() override;
  ProgramEnd run_program(const std::string& program,
                         const std::vector<std::string>& arguments) override;

  char current_drive() override;
  std::optional<std::string> current_directory(char drive) override;
  void find_entries(const SearchPath& path, EntryVisitor& visitor) override;
  std::uint64_t free_space(const SearchPath& path) override;
  // statvfs of the current directory: f_bavail units of f_frsize bytes.
  std::optional<DriveSpace> current_drive_space() override;

  std::unique_ptr<File> open_for_reading(std::string_view name) override;
  std::unique_ptr<File> open_for_writing(std::string_view name) override;
  std::optional<Failure> try_delete_file(std::string_view name) override;
  bool run_file_exists(std::string_view name) override;
  std::unique_ptr<File> open_typed_for_writing(std::string_view name) override;
  std::unique_ptr<Lock> lock_current_directory() override;
  BufferSizes buffer_sizes() override;

  bool is_terminal(int descriptor) override;
  // Both terminals, and one device.
  bool error_on_output_terminal() override;
  void write_output(std::string_view bytes) override;
  void write_error(std::string_view bytes) override;
  void write_error_line(std::string_view line) override;
  std::optional<TerminalSize> terminal_size() override;
  std::optional<CursorPosition> query_cursor_position(std::string_view request) override;
  void wait_for_key(std::string_view prompt) override;
  unsigned long times_continued() override;

 private:
  [[noreturn]] void raise_after_dropping_walks(const Failure& failure);

  std::unique_ptr<SearchWalks> walks_;  // the last path walked, step by step
};

}  // namespace kvl
