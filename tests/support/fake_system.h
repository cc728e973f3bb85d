#pragma once
// An in-memory System for unit tests. Files live in a map, searches answer
// from a table, and any operation can be made to fail on demand.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/hosted/buffer_sizes.h"
#include "platform/system.h"

namespace kvl {

// The fake System's raise positions: from 0xF000 up, where no place of the
// programs has one (platform/raise_position.h). Those marked "shown" appear
// in the tests' last-resort messages.
namespace fake_position {
inline constexpr RaisePosition kRead{0xF001};
inline constexpr RaisePosition kWrite{0xF002};     // shown
inline constexpr RaisePosition kDiskFull{0xF003};  // shown
inline constexpr RaisePosition kClose{0xF004};     // shown
inline constexpr RaisePosition kRunProgram{0xF005};
inline constexpr RaisePosition kOpenForReading{0xF006};
inline constexpr RaisePosition kReadNotFound{0xF007};
inline constexpr RaisePosition kOpenForWriting{0xF008};
inline constexpr RaisePosition kDelete{0xF009};
inline constexpr RaisePosition kDeleteNotFound{0xF00A};
inline constexpr RaisePosition kFindEntries{0xF00B};
inline constexpr RaisePosition kLockDirectory{0xF00C};
inline constexpr RaisePosition kDriveSpace{0xF00D};
}  // namespace fake_position

enum class FakeOp {
  OpenForReading,
  OpenForWriting,
  Read,
  Write,
  Close,
  Delete,
  RunProgram,
  FindEntries,
  LockDirectory,
  DriveSpace,
};

// A point of the run named by its own files, not by how many calls of an
// operation came before (which the hosts' buffer sizes decide): the calls
// on the file `file` and, with `opening` N, only on it as opened the Nth
// time, from 1. Each type pass opens the listing anew: the first read of
// DIRS.LST's third opening is the ZIP pass's first read.
struct FakePoint {
  std::string file;
  int opening = 0;
};

class FakeSystem : public System {
 public:
  // The operation fails with `kind` once `skip` calls of it have succeeded;
  // it goes on failing (`times` calls, 0 for every later call).
  void fail(FakeOp op, FailureKind kind, int skip = 0, int times = 0);
  // The same, counting only the calls at `point`.
  void fail_at(FakeOp op, FailureKind kind, FakePoint point, int skip = 0, int times = 0);
  int calls(FakeOp op) const;

  // Files of the current directory, by exact name: the run's own files are
  // named exactly, a typed name is matched without case.
  std::map<std::string, std::string> files;
  // Files whose write() accepts only this many bytes more, then "Disk full".
  std::optional<std::size_t> disk_room;
  // The most bytes one read() asked for, and one write() gave, of any file.
  std::size_t largest_read_asked = 0;
  std::size_t largest_write = 0;
  int open_files() const { return open_files_; }

  // Environment entries, in order.
  std::vector<std::string> env;
  std::string own_dir = "/opt/kvl/bin";
  InterpreterRule rule;  // the host's rule for the default interpreter
  // Each program started: its path and argv. `child` runs in its place.
  std::vector<std::vector<std::string>> started;
  std::function<void(FakeSystem&, const std::vector<std::string>&)> child;
  ProgramEnd program_end = ProgramEnd::Exited;  // how each program started ends

  char drive = 'C';
  std::string cwd = "PCB";  // the current directory of C:, DOS form without leading "\"
  // Search answers, keyed by the path as text: "/" for from_root, else
  // "^N" for N parents, then "\" and each component. Missing: no match.
  std::map<std::string, std::vector<DosEntry>> search_results;
  std::vector<std::string> searches;
  std::uint64_t free_bytes = 123456789;
  // The current directory's drive, for the check after the listing: by
  // default room to spare; nothing for a file system of no size.
  std::optional<DriveSpace> drive_space = DriveSpace{1u << 30, 4096};
  // Run files that stay whatever deletes them (hidden, system, skipped).
  std::vector<std::string> undeletable;
  std::optional<std::string> label;  // of every drive

  bool stdout_terminal = false;
  bool stdin_terminal = false;
  bool stderr_terminal = false;
  // Standard error a terminal of its own, not standard output's.
  bool stderr_other_terminal = false;
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  // The current directory's lock: how often taken, whether held now, and
  // whether the file system refuses it.
  int locks_taken = 0;
  bool lock_held = false;
  bool lock_refused = false;
  int keys_waited = 0;
  std::optional<CursorPosition> cursor_answer;
  int cursor_queries = 0;
  std::string cursor_request;  // the bytes of the last query
  std::optional<TerminalSize> terminal = TerminalSize{};
  BufferSizes buffers = kHostedBufferSizes;

  static std::string key_of(const SearchPath& path);

  std::vector<std::string> environment() override { return env; }
  std::string own_directory() override { return own_dir; }
  InterpreterRule interpreter_rule() override { return rule; }
  ProgramEnd run_program(const std::string& program,
                         const std::vector<std::string>& arguments) override;
  char current_drive() override { return drive; }
  std::optional<std::string> current_directory(char d) override;
  void find_entries(const SearchPath& path, EntryVisitor& visitor) override;
  std::uint64_t free_space(const SearchPath&) override { return free_bytes; }
  std::optional<DriveSpace> current_drive_space() override;
  std::optional<std::string> volume_label(char) override { return label; }
  std::unique_ptr<File> open_for_reading(std::string_view name) override;
  std::unique_ptr<File> open_for_writing(std::string_view name) override;
  std::optional<Failure> try_delete_file(std::string_view name) override;
  bool run_file_exists(std::string_view name) override;
  std::unique_ptr<File> open_typed_for_writing(std::string_view name) override;
  std::unique_ptr<Lock> lock_current_directory() override;
  BufferSizes buffer_sizes() override { return buffers; }
  bool is_terminal(int descriptor) override;
  bool error_on_output_terminal() override {
    return stdout_terminal && stderr_terminal && !stderr_other_terminal;
  }
  void write_output(std::string_view bytes) override { output.append(bytes); }
  void write_error(std::string_view bytes) override { errors.append(bytes); }
  void write_error_line(std::string_view line) override {
    errors.append(line);
    errors.append("\n");
  }
  std::optional<TerminalSize> terminal_size() override { return terminal; }
  std::optional<CursorPosition> query_cursor_position(std::string_view request) override {
    ++cursor_queries;
    cursor_request = request;
    return cursor_answer;
  }
  void wait_for_key(std::string_view prompt) override {
    output.append(prompt);
    ++keys_waited;
  }

  // Raises when a failure is due for `op` on the file `name` as opened the
  // `opening`th time (none: not a file's); counts the call otherwise.
  void check(FakeOp op, RaisePosition position, std::string_view name = {}, int opening = 0);
  // The failure due for that call now, if any; counts the call.
  std::optional<Failure> due_failure(FakeOp op, RaisePosition position, std::string_view name = {},
                                     int opening = 0);

 private:
  friend class FakeFile;
  struct Rule {
    FailureKind kind;
    int skip;
    int times;
    std::optional<FakePoint> point;
    int calls_at_point = 0;
  };
  // Counts an opening of `name`: its number, from 1.
  int opened(std::string_view name) { return ++openings_[std::string(name)]; }

  std::map<FakeOp, Rule> rules_;
  std::map<FakeOp, int> calls_;
  std::map<std::string, int> openings_;
  int open_files_ = 0;
};

}  // namespace kvl
