/*
 * Answers what the program asks of its host, and passes file, search, child process and cursor
 * work on to the helpers included here. find_entries and free_space share the walk held in walks_;
 * when either fails, the failure is caught, the walk replaced by a fresh one, and the failure
 * raised again. Elsewhere a host error either is raised, as for the drive's space, or becomes an
 * empty optional or a fallback such as ".". Output goes straight to the descriptors without a
 * buffer, so standard output and standard error keep the order of the calls.
 */
#include "platform/posix/posix_system.h"

#include <limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
// Where the host keeps the path the program was started by: the auxiliary
// vector on Linux, the loader on macOS.
#if __has_include(<sys/auxv.h>)
#include <sys/auxv.h>
#endif
#if __has_include(<mach-o/dyld.h>)
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/hosted/buffer_sizes.h"
#include "platform/posix/child_process.h"
#include "platform/posix/directory_lock.h"
#include "platform/posix/entry_search.h"
#include "platform/posix/errno_failure.h"
#include "platform/posix/exit_signals.h"
#include "platform/posix/host_path.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/terminal_query.h"
#include "platform/trap.h"
#include "rules/dos_names.h"

extern char** environ;

namespace kvl {

namespace {

// "/usr/bin/kvl" gives "/usr/bin", "/kvl" gives "/" rather than an empty string, and "kvl" without
// a slash gives ".".
std::string directory_of(const std::string& file) {
  std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// Only ERANGE, a buffer too small, is worth another try, with 512 bytes after 256 and so on; other
// errors, such as a directory that was removed, end the loop with nothing.
std::optional<std::string> working_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

// A write may take only part of the bytes, so the loop drops what was taken and offers the rest; a
// signal before anything was written just repeats the call.
void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return;  // lost, as a write to a closed pipe is lost; the run goes on
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// The path the program was started by, as the host recorded it (it may be
// relative or name a link); nothing on a host that keeps none.
std::optional<std::string> started_path() {
#if defined(AT_EXECFN)
  if (const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN)))
    return std::string(started);
#elif __has_include(<mach-o/dyld.h>)
  // With no room given, the first call fails but stores the size needed, terminator included, so
  // the second call has a buffer that fits; the resize then cuts the padding off.
  std::uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);
  std::string started(size, '\0');
  if (::_NSGetExecutablePath(started.data(), &size) == 0) {
    started.resize(std::char_traits<char>::length(started.c_str()));
    return started;
  }
#endif
  return std::nullopt;
}

}  // namespace

std::vector<std::string> PosixSystem::environment() {
  std::vector<std::string> entries;
  // The array ends with a null pointer, and environ itself can be null once the environment was
  // cleared.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

std::string PosixSystem::own_directory() {
  std::string target(256, '\0');
  for (;;) {
    ssize_t size = ::readlink("/proc/self/exe", target.data(), target.size());
    if (size < 0) break;
    // readlink cuts a long target short without an error and adds no terminator. A result that
    // fills the buffer may therefore be cut: 256 bytes in a buffer of 256 are read again with 512.
    if (static_cast<std::size_t>(size) < target.size()) {
      target.resize(static_cast<std::size_t>(size));
      return directory_of(target);
    }
    target.resize(target.size() * 2);
  }
  // Without /proc: the path the program was started by, made absolute.
  if (std::optional<std::string> started = started_path()) {
    // realpath resolves a relative path against the current directory at the time of this call,
    // and follows links, so the directory is that of the real file. Its result is malloc'ed and
    // must be freed here.
    if (char* real = ::realpath(started->c_str(), nullptr)) {
      std::string path(real);
      std::free(real);
      return directory_of(path);
    }
  }
  return ".";
}

ProgramEnd PosixSystem::run_program(const std::string& program,
                                    const std::vector<std::string>& arguments) {
  return run_child_program(program, arguments);
}

char PosixSystem::current_drive() { return 'C'; }

// The result has neither drive nor leading backslash: "/home/kvl" gives "HOME\KVL", and the root
// "/" gives an empty string, which is not the same as nothing. A host path that does not start
// with "/" has no place on the drive and gives nothing.
std::optional<std::string> PosixSystem::current_directory(char drive) {
  if (drive != 'C') return std::nullopt;
  std::optional<std::string> host = working_directory();
  if (!host || host->empty() || (*host)[0] != '/') return std::nullopt;
  std::string dos;
  dos.reserve(host->size());
  for (std::size_t i = 1; i < host->size(); ++i) {
    char c = (*host)[i];
    dos += c == '/' ? '\\' : upper_ascii(c);
  }
  return dos;
}

// Constructor and destructor are defined here because the header only declares SearchWalks, and a
// unique_ptr needs the full type to create or destroy it.
PosixSystem::PosixSystem() : walks_(std::make_unique<SearchWalks>()) {}

PosixSystem::~PosixSystem() = default;

// The entries are collected in full before the first visit: a search that fails shows the visitor
// nothing, and a failure raised by the visitor passes through without touching walks_.
void PosixSystem::find_entries(const SearchPath& path, EntryVisitor& visitor) {
  std::vector<DosEntry> entries;
  if (std::optional<Failure> failure = failure_of(
          [&] { entries = find_dos_entries(path, *walks_); }, RaisePosition::SearchWalkError)) {
    raise_after_dropping_walks(*failure);
  }
  for (const DosEntry& entry : entries) visitor.visit(entry);
}

std::uint64_t PosixSystem::free_space(const SearchPath& path) {
  std::uint64_t bytes = 0;
  if (std::optional<Failure> failure = failure_of([&] { bytes = free_space_of(path, *walks_); },
                                                  RaisePosition::SearchWalkError)) {
    raise_after_dropping_walks(*failure);
  }
  return bytes;
}

// Nothing means a drive without a limit, not an error; an error is raised.
std::optional<DriveSpace> PosixSystem::current_drive_space() {
  struct statvfs status {};
  if (::statvfs(".", &status) != 0) raise_errno(errno, RaisePosition::DriveSpaceError);
  // A file system of no size (ramfs, an unbounded tmpfs) is never full.
  if (status.f_blocks == 0 || status.f_frsize == 0) return std::nullopt;
  return DriveSpace{available_bytes(status), static_cast<std::uint64_t>(status.f_frsize)};
}

// A walk that failed (no descriptor left, access refused on the way) lets go
// of the directories it holds open: what follows the failure (emptying a
// listing) may need a descriptor.
void PosixSystem::raise_after_dropping_walks(const Failure& failure) {
  // This comes first because raise_failure does not return. The failure belongs to the caller, so
  // replacing the walk leaves it intact.
  walks_ = std::make_unique<SearchWalks>();
  raise_failure(failure);
}

std::unique_ptr<File> PosixSystem::open_for_reading(std::string_view name) {
  return open_named_for_reading(name);
}

std::unique_ptr<File> PosixSystem::open_for_writing(std::string_view name) {
  return open_named_for_writing(name);
}

std::optional<Failure> PosixSystem::try_delete_file(std::string_view name) {
  return failure_of([&] { delete_named_file(name); }, RaisePosition::DeleteError);
}

// lstat looks at the name itself, so a link to a missing file counts as existing. So does a name
// that can't be looked up, for instance for lack of access: only a missing entry or path proves
// absence.
bool PosixSystem::run_file_exists(std::string_view name) {
  struct stat status {};
  if (::lstat(std::string(name).c_str(), &status) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

BufferSizes PosixSystem::buffer_sizes() { return kHostedBufferSizes; }

std::unique_ptr<File> PosixSystem::open_typed_for_writing(std::string_view name) {
  // Without the kvl:: the name would find this member and call itself without end; times_continued
  // below needs it for the same reason.
  return kvl::open_typed_for_writing(name);
}

std::unique_ptr<Lock> PosixSystem::lock_current_directory() { return lock_directory("."); }

unsigned long PosixSystem::times_continued() { return kvl::times_continued(); }

bool PosixSystem::is_terminal(int descriptor) { return ::isatty(descriptor) == 1; }

// st_rdev names the terminal device itself, so two descriptors opened separately on one terminal
// still match, while two terminal windows differ.
bool PosixSystem::error_on_output_terminal() {
  struct stat output {};
  struct stat error {};
  return is_terminal(STDOUT_FILENO) && is_terminal(STDERR_FILENO) &&
         ::fstat(STDOUT_FILENO, &output) == 0 && ::fstat(STDERR_FILENO, &error) == 0 &&
         output.st_rdev == error.st_rdev;
}

void PosixSystem::write_output(std::string_view bytes) { write_all(STDOUT_FILENO, bytes); }

void PosixSystem::write_error(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

void PosixSystem::write_error_line(std::string_view line) {
  write_all(STDERR_FILENO, line);
  write_all(STDERR_FILENO, "\n");
}

std::optional<TerminalSize> PosixSystem::terminal_size() {
  winsize size{};
  // Some terminals answer with 0 rows or columns when they don't know their size; that counts as
  // no size.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

std::optional<CursorPosition> PosixSystem::query_cursor_position(std::string_view request) {
  return query_terminal_cursor(request);
}

void PosixSystem::wait_for_key(std::string_view prompt) {
  // The prompt is handed over as a callback so that the waiting side chooses when it appears; it
  // is called before this returns, so capturing the view by reference holds.
  wait_for_terminal_key([&] { write_output(prompt); });
}

}  // namespace kvl
