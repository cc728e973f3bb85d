#pragma once
// The real System on MS-DOS: DOS is the DOS view, so every operation is
// the DOS call of that name. Constructed once at start: it puts in the
// program's INT 23h (Ctrl-C: ignored) and INT 24h (a disk error fails the
// call) handlers and turns Ctrl-Break checking off; at exit every vector
// and the Ctrl-Break state are put back as they were.

#include "platform/system.h"

namespace kvl {

class DosSystem final : public System {
 public:
  DosSystem();
  DosSystem(const DosSystem&) = delete;
  DosSystem& operator=(const DosSystem&) = delete;

  std::vector<std::string> environment() override;
  std::string own_directory() override;
  InterpreterRule interpreter_rule() override;
  ProgramEnd run_program(const std::string& program,
                         const std::vector<std::string>& arguments) override;

  char current_drive() override;
  std::optional<std::string> current_directory(char drive) override;
  void find_entries(const SearchPath& path, EntryVisitor& visitor) override;
  std::uint64_t free_space(const SearchPath& path) override;
  // 36h on the current drive: its free clusters and a cluster's bytes.
  std::optional<DriveSpace> current_drive_space() override;

  std::unique_ptr<File> open_for_reading(std::string_view name) override;
  std::unique_ptr<File> open_for_writing(std::string_view name) override;
  std::optional<Failure> try_delete_file(std::string_view name) override;
  bool run_file_exists(std::string_view name) override;
  std::unique_ptr<File> open_typed_for_writing(std::string_view name) override;
  std::unique_ptr<Lock> lock_current_directory() override;
  BufferSizes buffer_sizes() override;

  bool is_terminal(int descriptor) override;
  void write_output(std::string_view bytes) override;
  void write_error(std::string_view bytes) override;
  void write_error_line(std::string_view line) override;
  std::optional<TerminalSize> terminal_size() override;
  std::optional<CursorPosition> query_cursor_position(std::string_view request) override;
  void wait_for_key(std::string_view prompt) override;
};

// The command tail from the PSP: the bytes after its length byte.
std::string dos_command_tail();

}  // namespace kvl
