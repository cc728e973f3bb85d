// The one-run-per-directory lock on a real directory.

#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include "platform/posix/descriptor.h"
#include "platform/posix/posix_system.h"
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

// A program started meanwhile gets no descriptor of the locked directory:
// one it left running would hold the lock on after the run.
TEST_F(DirectoryLocks, NotPassedOnToAProgram) {
  PosixSystem system;
  std::unique_ptr<Lock> lock = system.lock_current_directory();
  ASSERT_NE(lock, nullptr);
  system.run_program("/bin/sh",
                     {"sh", "-c", "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done >fds"});
  const std::string directory = std::filesystem::canonical(root()).string();
  const std::string fds = content("fds");
  EXPECT_NE(fds.find(directory + "/fds\n"), std::string::npos) << fds;  // what it did open
  EXPECT_EQ(("\n" + fds).find("\n" + directory + "\n"), std::string::npos) << fds;
}

TEST_F(DirectoryLocks, NoLockWithoutADirectory) {
  // The run goes on without one; nothing waits.
  EXPECT_EQ(lock_directory("missing"), nullptr);
}

}  // namespace
}  // namespace kvl
