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
  std::string name;                 // the last component, as given
  std::optional<std::string> host;  // its resolution, when the file exists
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
  place.host = resolve_file_name(place.directory.get(), name);
  return place;
}

// Opening never waits (O_NONBLOCK: a FIFO without a partner, a device that
// is not ready); reading and writing then do, as on any file. A FIFO opened
// for reading without a writer reads as empty.
void make_blocking(int descriptor, RaisePosition position) {
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    raise_errno(errno, position);
}

}  // namespace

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
  if (!place.host) raise_failure(FailureKind::FileNotFound, RaisePosition::ReadNotFound);
  Descriptor file(
      ::openat(place.directory.get(), place.host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    if (errno == ENOENT) raise_failure(FailureKind::FileNotFound, RaisePosition::ReadNotFound);
    raise_errno(errno, RaisePosition::ReadOpenError);
  }
  make_blocking(file.get(), RaisePosition::ReadOpenError);
  struct stat status {};
  if (::fstat(file.get(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) raise_errno(EISDIR, RaisePosition::ReadIsDirectory);
    // A device is no listing, and one such as /dev/zero or a terminal
    // would be read for ever: only files and FIFOs are read.
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode))
      raise_errno(ENODEV, RaisePosition::ReadIsDevice);
  }
  return std::make_unique<PosixFile>(std::move(file));
}

std::unique_ptr<File> open_named_for_writing(std::string_view name) {
  Place place = locate(name, RaisePosition::WriteDirectoryMissing);
  const std::string& host = place.host ? *place.host : place.name;
  Descriptor file(::openat(place.directory.get(), host.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.valid())
    raise_errno(errno, RaisePosition::WriteOpenError);  // a FIFO without a reader: ENXIO
  make_blocking(file.get(), RaisePosition::WriteOpenError);
  return std::make_unique<PosixFile>(std::move(file));
}

void delete_named_file(std::string_view name) {
  Place place = locate(name, RaisePosition::DeleteDirectoryMissing);
  struct stat status {};
  // Only an ordinary file is deleted; a directory or device of that name is
  // "not found", as DOS finds no ordinary file there.
  if (!place.host || !stat_entry(place.directory.get(), place.host->c_str(), status) ||
      !S_ISREG(status.st_mode)) {
    raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
  }
  if (::unlinkat(place.directory.get(), place.host->c_str(), 0) != 0)
    raise_errno(errno, RaisePosition::DeleteError);
}

}  // namespace kvl
