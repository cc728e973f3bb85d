#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/posix/descriptor.h"
#include "platform/posix/errno_failure.h"

namespace kvl {

namespace {

// "<device>:<inode>" of a directory.
std::string directory_key(const struct stat& directory) {
  return std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino);
}

// "<pid>:<device>:<inode>": which process holds the lock of which
// directory, so that a run its interpreter starts there knows it.
std::string run_mark(const struct stat& directory) {
  return std::to_string(::getpid()) + ":" + directory_key(directory);
}

// Whether a run that is still there, and not this one, marked `directory`
// as locked in the environment this run inherited.
bool marked_by_a_running_outer_run(const struct stat& directory) {
  const char* mark = ::getenv(kRunMarkName);
  if (mark == nullptr) return false;
  char* end = nullptr;
  const long holder = std::strtol(mark, &end, 10);
  if (end == mark || *end != ':' || directory_key(directory) != end + 1) return false;
  if (holder <= 0 || holder == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(holder), 0) == 0 || errno == EPERM;
}

// The lock lives as long as its descriptor; close-on-exec, so that the
// interpreter can't hold it on after kvl is gone. While it is held, the
// environment the interpreter inherits carries the mark.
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
  // A run started by the interpreter of a run here would wait for ever for
  // a lock that is held until it ends itself.
  const bool nested = marked_by_a_running_outer_run(identity);
  for (;;) {
    if (::flock(directory.get(), nested ? LOCK_EX | LOCK_NB : LOCK_EX) == 0)
      return std::make_unique<DirectoryLock>(std::move(directory), run_mark(identity));
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK)
      raise_failure(FailureKind::PathFileAccess, RaisePosition::LockHeldByOuterRun);
    // ENOLCK, EOPNOTSUPP, EBADF (NFS takes flock for a POSIX lock, which a
    // read-only descriptor can't hold): a file system without the lock; the
    // run goes on unlocked.
    return nullptr;
  }
}

}  // namespace kvl
