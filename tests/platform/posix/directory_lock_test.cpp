// The one-run-per-directory lock on a real directory.

#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include "platform/posix/descriptor.h"
#include "support/scratch_directory.h"

namespace kvl {
namespace {

class DirectoryLocks : public ScratchDirectory {};

// Another open file description of the directory, as another run has.
bool taken_elsewhere(const char* path) {
  Descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return ::flock(directory.get(), LOCK_EX | LOCK_NB) != 0;
}

TEST_F(DirectoryLocks, HeldUntilReleasedAndNoFileAdded) {
  file("A.TXT");
  std::unique_ptr<Lock> lock = lock_directory(".");
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(taken_elsewhere("."));
  lock.reset();
  EXPECT_FALSE(taken_elsewhere("."));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(DirectoryLocks, NoLockWithoutADirectory) {
  // The run goes on without one; nothing waits.
  EXPECT_EQ(lock_directory("missing"), nullptr);
}

}  // namespace
}  // namespace kvl
