#pragma once
// Every operation of the operating system that kvl and kvlcmd use goes
// through System, so that the logic can be run against a fake in which any
// operation fails on demand. Each host has one real System, made by
// make_host_system(): PosixSystem (the DOS view of a POSIX host), WindowsSystem
// and DosSystem (DOS itself).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/failure.h"
#include "rules/dos_entry.h"
#include "rules/search_path.h"

namespace kvl {

struct CursorPosition {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
};

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// An open file. Destroying it releases the descriptor and flushes nothing:
// every buffer above this level is written out only by an explicit close.
class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes; 0 at the end of the file.
  virtual std::size_t read(char* data, std::size_t size) = 0;
  // Writes all bytes or raises; bytes the disk took before a failure stay.
  virtual void write(const char* data, std::size_t size) = 0;
  // Closes the file; a later close or destruction does nothing.
  virtual void close() = 0;
};

// How a host names the interpreter that writes the listing.
struct InterpreterRule {
  // The default interpreter: this program beside the running kvl, joined
  // to its directory with `separator`.
  std::string_view default_program = "kvlcmd";
  char separator = '/';
  // An interpreter whose file name is cmd.exe (any case), the NT command
  // processor, writes a DIR layout the type passes can't read: the default
  // interpreter runs in its place.
  bool replace_cmd_exe = false;
  // Whether the default interpreter writes only to the listing (kvlcmd),
  // so that it leaves the cursor where the model has it. DOS's own
  // COMMAND.COM may write to the screen.
  bool default_stays_off_screen = true;
  // The bytes the interpreter's command tail has room for, its closing CR
  // included: 127 on DOS (PSP 81h-FFh). 0: the host passes its arguments
  // another way, and only the listing command's own limit applies.
  std::size_t command_tail_room = 0;
};

// Takes the entries of a search one at a time.
class EntryVisitor {
 public:
  virtual void visit(const DosEntry& entry) = 0;

 protected:
  ~EntryVisitor() = default;
};

// The sizes of the buffers the logic reads and writes through: large on a
// hosted system, a few KiB where memory is short.
struct BufferSizes {
  std::size_t listing_read = 0;    // the type passes' reads of DIRS.LST
  std::size_t list_file = 0;       // DIRS.KVL's pending lines
  std::size_t command_output = 0;  // kvlcmd's gathered output
};

// How a program that was started ended. A program ended by a signal (a
// host's Ctrl-C end included) has not finished its work. Exited: with
// status 0, or on a host whose status says nothing (DOS's COMMAND.COM /C).
// ExitedWithError: with another status, which says it did not finish.
// Interrupted: it exited, but Ctrl-C or Ctrl-\ was typed while it ran,
// whatever it did with the key. LeftRunning: it exited, and what it
// started was still there (and has been ended): the listing may have been
// in writing.
enum class ProgramEnd : std::uint8_t {
  Exited,
  EndedBySignal,
  Interrupted,
  LeftRunning,
  ExitedWithError,
};

// The room left on a drive: the bytes free and its allocation unit (a
// cluster), in bytes. A file grows by whole units: with less than one
// free, the next write that needs a unit fails.
struct DriveSpace {
  std::uint64_t free_bytes = 0;
  std::uint64_t unit = 0;
};

// A held lock; destroying it releases the lock.
class Lock {
 public:
  virtual ~Lock() = default;
};

class System {
 public:
  virtual ~System() = default;

  // -- environment and programs
  // The environment entries in order, each "NAME=value" as the host has it.
  virtual std::vector<std::string> environment() = 0;
  // The directory that holds the running executable (host path).
  virtual std::string own_directory() = 0;
  virtual InterpreterRule interpreter_rule() { return {}; }
  // Starts `program` with `arguments` (argv, argv[0] included) and a copy of
  // the environment, and waits for it without a time limit: how it ended.
  // Raises when it can't be started.
  virtual ProgramEnd run_program(const std::string& program,
                                 const std::vector<std::string>& arguments) = 0;

  // -- the DOS view of the file system
  virtual char current_drive() = 0;
  // The current directory of `drive` without the drive and the leading "\"
  // ("PCB\PCBUTIL", "" for the root); nothing when there is no such drive.
  virtual std::optional<std::string> current_directory(char drive) = 0;
  // Hands `visitor` the entries that match `path`, one at a time, in DOS
  // search order. Files and directories only; no hidden or system entries.
  // None when nothing matches or a directory on the way does not exist.
  // Raises when the directory whose entries are listed can't be read
  // (access refused, an I/O error): that is not an empty directory.
  virtual void find_entries(const SearchPath& path, EntryVisitor& visitor) = 0;
  // Free space of the drive, in bytes, seen from the directory of `path`.
  virtual std::uint64_t free_space(const SearchPath& path) = 0;
  // The room left on the current directory's drive; nothing where the
  // host's file system gives no size (it can't be full). Raises when it
  // can't be asked.
  virtual std::optional<DriveSpace> current_drive_space() = 0;
  // The volume label of `drive`, when it has one (a POSIX host's drive has
  // none).
  virtual std::optional<std::string> volume_label(char /*drive*/) { return std::nullopt; }

  // -- the run's own files in the current directory ("DIRS.LST", "DIRS.KVL")
  // Each is the host file of exactly that spelling, created so when
  // missing: a case twin ("Dirs.Lst") is a user's file, never touched.
  // Raise on failure. Opening never waits, and only a regular file is
  // opened: a symbolic link (a reparse point), a FIFO, a device or a
  // directory of that name fails at once, and nothing is read, written or
  // emptied through it.
  virtual std::unique_ptr<File> open_for_reading(std::string_view name) = 0;
  virtual std::unique_ptr<File> open_for_writing(std::string_view name) = 0;
  // Deletes the entry of that name, of any kind but a directory or a
  // symbolic link. Raises nothing: the result is the failure, "File not
  // found" when there is none; a directory or a link of that name is
  // refused.
  virtual std::optional<Failure> try_delete_file(std::string_view name) = 0;
  // The same, raising the failure.
  void delete_file(std::string_view name) {
    if (std::optional<Failure> failure = try_delete_file(name)) raise_failure(*failure);
  }
  // Whether an entry of exactly that name is there, of any kind: hidden,
  // system, read-only, a directory, a link, one a delete skips. True also
  // where that can't be told (an error other than "no such entry").
  virtual bool run_file_exists(std::string_view name) = 0;
  // A file the user named (the redirection of a command line), matched
  // without case as a typed path is: its upper-case spelling, else the
  // first host name in byte order that matches without case, else a new
  // file of the spelling given. Opened for writing, emptied, never waiting.
  virtual std::unique_ptr<File> open_typed_for_writing(std::string_view name) = 0;
  // Waits until no other run holds the current directory, then holds an
  // exclusive advisory lock on it (the directory itself: no file is added)
  // until the result is destroyed. Nothing, and no wait, where the file
  // system has no such lock: only then does the run go on without it.
  // Raises where the directory can't be locked otherwise (it can be
  // written but not read), and at once, without waiting, in a run started
  // by the interpreter of the run that holds it (nested).
  virtual std::unique_ptr<Lock> lock_current_directory() = 0;

  virtual BufferSizes buffer_sizes() = 0;

  // -- the terminal
  virtual bool is_terminal(int descriptor) = 0;
  // Whether standard error is the very terminal (console) that standard
  // output is: the one that shows the screen. A host with one console
  // has nothing else to tell.
  virtual bool error_on_output_terminal() { return is_terminal(1) && is_terminal(2); }
  // Writes to standard output; a failed write is lost, the run goes on.
  virtual void write_output(std::string_view bytes) = 0;
  // Writes to standard error, likewise.
  virtual void write_error(std::string_view bytes) = 0;
  // Writes `line` to standard error with the host's line end (LF on POSIX,
  // CR LF on Windows and DOS), likewise.
  virtual void write_error_line(std::string_view line) = 0;
  virtual std::optional<TerminalSize> terminal_size() = 0;
  // Asks the terminal where its cursor is (well-formed answers only).
  // `request`: the terminal's own bytes for the question, padding done
  // (terminfo's u7); a console asked through its own API needs none.
  virtual std::optional<CursorPosition> query_cursor_position(std::string_view request) = 0;
  // Shows `prompt`, pauses briefly, discards typed-ahead input, waits for
  // one key unechoed. Echo is off before the prompt shows: a key pressed
  // as soon as it does never shows either.
  virtual void wait_for_key(std::string_view prompt) = 0;
  // How many times the program was stopped and went on since it started:
  // the terminal's state, and what it shows, may have changed meanwhile.
  virtual unsigned long times_continued() { return 0; }
};

// find_entries with a callable that takes each entry.
template <typename Visit>
void for_each_entry(System& system, const SearchPath& path, Visit&& visit) {
  using Callable = std::remove_reference_t<Visit>;
  struct Adapter final : EntryVisitor {
    explicit Adapter(Callable& callable) : callable_(callable) {}
    void visit(const DosEntry& entry) override { callable_(entry); }
    Callable& callable_;
  };
  Adapter adapter(visit);
  system.find_entries(path, adapter);
}

}  // namespace kvl
