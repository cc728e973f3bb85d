#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/descriptor.h"
#include "platform/posix/errno_failure.h"
#include "platform/posix/lock_holder.h"

namespace kvl {

namespace {

// "<device>:<inode>" of a directory.
std::string directory_key(const struct stat& directory) {
  return std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino);
}

// "<pid>:<device>:<inode>": which process holds the lock of which
// directory, for what the interpreter runs.
std::string run_mark(const struct stat& directory) {
  return std::to_string(::getpid()) + ":" + directory_key(directory);
}

// The lock lives as long as its descriptor; close-on-exec, so that the
// interpreter can't hold it on after kvl is gone. While it is held, the
// environment the interpreter inherits carries the mark; a nested run is
// told by the lock's holder, never by a mark, which anyone can set.
class DirectoryLock : public Lock {
 public:
  DirectoryLock(Descriptor directory, const std::string& mark) : directory_(std::move(directory)) {
    if (const char* before = ::getenv(kRunMarkName)) before_ = before;
    ::setenv(kRunMarkName, mark.c_str(), 1);
  }
  ~DirectoryLock() override {
    if (before_) {
      ::setenv(kRunMarkName, before_->c_str(), 1);
    } else {
      ::unsetenv(kRunMarkName);
    }
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  Descriptor directory_;
  std::optional<std::string> before_;
};

}  // namespace

std::unique_ptr<Lock> lock_directory(const char* path) {
  // A directory that can be written but not read can't be opened: refused
  // rather than unlocked, as two runs there would mix their files.
  Descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) raise_errno(errno, RaisePosition::LockOpenError);
  struct stat identity {};
  if (::fstat(directory.get(), &identity) != 0) raise_errno(errno, RaisePosition::LockOpenError);
  for (;;) {
    if (::flock(directory.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    // ENOLCK, EOPNOTSUPP, EBADF (NFS takes flock for a POSIX lock, which a
    // read-only descriptor can't hold): a file system without the lock; the
    // run goes on unlocked.
    if (errno != EWOULDBLOCK) return nullptr;
    // A run started from inside a run here, however its environment was
    // set, would wait for ever for a lock held until it ends itself; a run
    // elsewhere ends, and this one then goes on.
    if (locked_by_an_ancestor(identity))
      raise_failure(FailureKind::PathFileAccess, RaisePosition::LockHeldByOuterRun);
    if (::flock(directory.get(), LOCK_EX) == 0) break;
    if (errno != EINTR) return nullptr;
  }
  return std::make_unique<DirectoryLock>(std::move(directory), run_mark(identity));
}

}  // namespace kvl
