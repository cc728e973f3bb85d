#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/posix/errno_failure.h"
#include "platform/posix/host_path.h"

namespace kvl {

namespace {

// Where a name lives: the current directory, or for a name with "/" in it
// the host directory before its last "/" (used as given).
struct Place {
  Descriptor directory;
  std::string name;  // the last component, as given
};

Place locate(std::string_view name, RaisePosition missing_position) {
  Place place;
  std::size_t slash = name.rfind('/');
  std::string directory = ".";
  if (slash != std::string_view::npos) {
    directory = slash == 0 ? std::string("/") : std::string(name.substr(0, slash));
    name.remove_prefix(slash + 1);
  }
  place.directory = open_directory_at(AT_FDCWD, directory.c_str());
  if (!place.directory.valid()) {
    if (errno == ENOENT || errno == ENOTDIR)
      raise_failure(FailureKind::PathNotFound, missing_position);
    raise_errno(errno, missing_position);
  }
  place.name = name;
  return place;
}

// Opening never waits (O_NONBLOCK: a FIFO without a partner, a device that
// is not ready); reading and writing then do, as on any file. Only a name
// the user typed is opened so when it is a FIFO or a device: a run file is
// refused as one, before it is opened and again once it is.
void make_blocking(int descriptor, RaisePosition position) {
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    raise_errno(errno, position);
}

// A directory, a FIFO, a socket or a device is no listing, and a link is
// never followed to one.
void check_readable_kind(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) raise_errno(ELOOP, RaisePosition::ReadIsLink);
  if (S_ISDIR(status.st_mode)) raise_errno(EISDIR, RaisePosition::ReadIsDirectory);
  if (!S_ISREG(status.st_mode)) raise_errno(ENODEV, RaisePosition::ReadIsDevice);
}

// Nothing is written through a link: in a directory others can write, a
// link named DIRS.KVL would make the run write wherever it may. Nor into
// anything but a regular file: a FIFO with an idle reader would hold the
// list, or the run, and a device is no file to keep. Nor into a file that
// has another name too (a hard link): emptying it would change the file
// under that name, which may be anyone's.
void check_writable_kind(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) raise_errno(ELOOP, RaisePosition::WriteIsLink);
  if (S_ISDIR(status.st_mode)) raise_errno(EISDIR, RaisePosition::WriteNotRegular);
  if (!S_ISREG(status.st_mode)) raise_errno(ENXIO, RaisePosition::WriteNotRegular);
  if (status.st_nlink > 1)
    raise_failure(FailureKind::PathFileAccess, RaisePosition::WriteHasOtherNames);
}

// Null in the programs; a test sets it to swap the file in between.
void (*g_between_look_and_open)(int directory, const char* name) = nullptr;

void between_look_and_open(int directory, const char* name) {
  if (g_between_look_and_open != nullptr) g_between_look_and_open(directory, name);
}

// A name the user typed is written as a shell's ">" writes it: links
// followed, devices and FIFOs with a reader taken.
std::unique_ptr<File> open_typed_at(int directory, const std::string& host) {
  Descriptor file(::openat(directory, host.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.valid())
    raise_errno(errno, RaisePosition::WriteTypedOpenError);  // a FIFO without a reader: ENXIO
  make_blocking(file.get(), RaisePosition::WriteTypedBlockingError);
  return std::make_unique<PosixFile>(std::move(file));
}

// A run's own file: its kind is looked at before it is opened, so that
// nothing else is opened at all, and again once it is, as it may have been
// replaced meanwhile; only then is it emptied.
std::unique_ptr<File> open_run_file_at(int directory, const std::string& host) {
  struct stat status {};
  if (::fstatat(directory, host.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    check_writable_kind(status);
  } else if (errno != ENOENT) {
    raise_errno(errno, RaisePosition::WriteLookError);
  }
  between_look_and_open(directory, host.c_str());
  Descriptor file(::openat(directory, host.c_str(),
                           O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666));
  if (!file.valid()) {
    if (errno == ELOOP) raise_errno(ELOOP, RaisePosition::WriteIsLink);
    raise_errno(errno, RaisePosition::WriteOpenError);
  }
  if (::fstat(file.get(), &status) != 0) raise_errno(errno, RaisePosition::WriteOpenedLookError);
  check_writable_kind(status);
  if (::ftruncate(file.get(), 0) != 0) raise_errno(errno, RaisePosition::WriteEmptyError);
  make_blocking(file.get(), RaisePosition::WriteBlockingError);
  return std::make_unique<PosixFile>(std::move(file));
}

}  // namespace

void set_between_look_and_open(void (*hook)(int directory, const char* name)) {
  g_between_look_and_open = hook;
}

std::size_t PosixFile::read(char* data, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor_.get(), data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) raise_errno(errno, RaisePosition::FileRead);
  }
}

void PosixFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(descriptor_.get(), data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      raise_errno(errno, RaisePosition::FileWrite);
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void PosixFile::close() {
  if (!descriptor_.valid()) return;
  // On Linux the descriptor is gone whatever close returns; EINTR lost no data.
  if (::close(descriptor_.release()) != 0 && errno != EINTR)
    raise_errno(errno, RaisePosition::FileClose);
}

std::unique_ptr<File> open_named_for_reading(std::string_view name) {
  Place place = locate(name, RaisePosition::ReadDirectoryMissing);
  const char* host = place.name.c_str();
  // Only a regular file is a listing: a FIFO held by an idle writer, or a
  // device such as /dev/zero or a terminal, would be read for ever. Its
  // kind is looked at before it is opened, and again once it is.
  struct stat status {};
  if (::fstatat(place.directory.get(), host, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
      raise_failure(FailureKind::FileNotFound, RaisePosition::ReadNotFound);
    raise_errno(errno, RaisePosition::ReadLookError);
  }
  check_readable_kind(status);
  between_look_and_open(place.directory.get(), host);
  Descriptor file(
      ::openat(place.directory.get(), host, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!file.valid()) {
    if (errno == ENOENT) raise_failure(FailureKind::FileNotFound, RaisePosition::ReadNotFound);
    if (errno == ELOOP) raise_errno(ELOOP, RaisePosition::ReadIsLink);
    raise_errno(errno, RaisePosition::ReadOpenError);
  }
  if (::fstat(file.get(), &status) != 0) raise_errno(errno, RaisePosition::ReadOpenedLookError);
  check_readable_kind(status);
  make_blocking(file.get(), RaisePosition::ReadBlockingError);
  return std::make_unique<PosixFile>(std::move(file));
}

std::unique_ptr<File> open_named_for_writing(std::string_view name) {
  Place place = locate(name, RaisePosition::WriteDirectoryMissing);
  return open_run_file_at(place.directory.get(), place.name);
}

std::unique_ptr<File> open_typed_for_writing(std::string_view name) {
  Place place = locate(name, RaisePosition::WriteDirectoryMissing);
  std::optional<std::string> host = resolve_file_name(place.directory.get(), place.name);
  return open_typed_at(place.directory.get(), host ? *host : place.name);
}

void delete_named_file(std::string_view name) {
  Place place = locate(name, RaisePosition::DeleteDirectoryMissing);
  const char* host = place.name.c_str();
  // Any entry but a directory or a link goes: a FIFO left there would
  // otherwise stand in the listing's place. A link is refused, as where the
  // file is written: no one else's link is taken for the run's file.
  struct stat status {};
  if (::fstatat(place.directory.get(), host, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
      raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
    raise_errno(errno, RaisePosition::DeleteError);
  }
  if (S_ISDIR(status.st_mode)) raise_errno(EACCES, RaisePosition::DeleteIsDirectory);
  if (S_ISLNK(status.st_mode)) raise_errno(ELOOP, RaisePosition::DeleteIsLink);
  if (::unlinkat(place.directory.get(), host, 0) != 0) {
    if (errno == ENOENT) raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
    raise_errno(errno, RaisePosition::DeleteError);
  }
}

}  // namespace kvl
