#pragma once
// The real System on Windows: the host's own drives and per-drive current
// directories, DOS names (own 8.3 name, else the short name), hidden and
// system attributes as on DOS, the console API for the keyboard and the
// cursor. Its operations are defined in the files named after them:
// entry_search, windows_file, child_process.

#include <string>

#include "platform/system.h"

namespace kvl {

class WindowsSystem : public System {
 public:
  // The process's arguments after the program's name, as the C run-time
  // splits its command line (command_line_arguments), in CP437: a
  // character outside it as 1Ah, which fails the path check as a control
  // byte does.
  static std::vector<std::string> arguments();
  // The command tail: those arguments joined with single blanks, as on
  // POSIX.
  static std::string command_tail();

  // Entries and the interpreter path are UTF-8: host text that is never
  // taken apart by DOS rules.
  std::vector<std::string> environment() override;
  std::string own_directory() override;
  InterpreterRule interpreter_rule() override { return {"kvlcmd.exe", '\\', true}; }
  // `program` and arguments[0] are host paths (UTF-8); the rest is DOS text
  // (the listing command), passed on as it is, after the quoted program.
  ProgramEnd run_program(const std::string& program,
                         const std::vector<std::string>& arguments) override;

  char current_drive() override;
  std::optional<std::string> current_directory(char drive) override;
  void find_entries(const SearchPath& path, EntryVisitor& visitor) override;
  std::uint64_t free_space(const SearchPath& path) override;
  // GetDiskFreeSpaceExW's bytes free to this user, and a cluster of
  // GetDiskFreeSpaceW, of the current directory's drive.
  std::optional<DriveSpace> current_drive_space() override;
  // GetVolumeInformationW's label, CP437 ("_" for a character outside it).
  std::optional<std::string> volume_label(char drive) override;

  std::unique_ptr<File> open_for_reading(std::string_view name) override;
  std::unique_ptr<File> open_for_writing(std::string_view name) override;
  std::optional<Failure> try_delete_file(std::string_view name) override;
  // GetFileAttributesW of exactly that name.
  bool run_file_exists(std::string_view name) override;
  std::unique_ptr<File> open_typed_for_writing(std::string_view name) override;
  // A named mutex for the current directory's full path.
  std::unique_ptr<Lock> lock_current_directory() override;
  BufferSizes buffer_sizes() override;

  // A standard handle is a terminal when it is a console.
  bool is_terminal(int descriptor) override;
  // WriteFile, byte for byte, no text-mode conversion.
  void write_output(std::string_view bytes) override;
  // The same, to standard error.
  void write_error(std::string_view bytes) override;
  void write_error_line(std::string_view line) override;
  // The console window's size.
  std::optional<TerminalSize> terminal_size() override;
  // Where the console's cursor stands in its window, clamped to 80x25.
  std::optional<CursorPosition> query_cursor_position(std::string_view request) override;
  void wait_for_key(std::string_view prompt) override;
};

}  // namespace kvl
