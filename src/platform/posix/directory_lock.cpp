#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/descriptor.h"

namespace kvl {

namespace {

// The lock lives as long as its descriptor; close-on-exec, so that the
// interpreter can't hold it on after kvl is gone.
class DirectoryLock : public Lock {
 public:
  explicit DirectoryLock(Descriptor directory) : directory_(std::move(directory)) {}

 private:
  Descriptor directory_;
};

}  // namespace

std::unique_ptr<Lock> lock_directory(const char* path) {
  Descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return nullptr;
  for (;;) {
    if (::flock(directory.get(), LOCK_EX) == 0)
      return std::make_unique<DirectoryLock>(std::move(directory));
    // ENOLCK, EOPNOTSUPP, EBADF (NFS takes flock for a POSIX lock, which a
    // read-only descriptor can't hold): refused; the run goes on unlocked.
    if (errno != EINTR) return nullptr;
  }
}

}  // namespace kvl
