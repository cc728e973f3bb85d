// The one-run-per-directory lock on a real directory.

#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cstdlib>
#include <string>

#include "platform/failure.h"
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

TEST_F(DirectoryLocks, ADirectoryThatCannotBeOpenedIsAFailure) {
  // Never unlocked silently: another run could not tell.
  EXPECT_THROW(lock_directory("missing"), Failure);
}

// The mark a run's interpreter inherits, as the lock sets it.
std::string mark_while_held(const char* path) {
  std::unique_ptr<Lock> lock = lock_directory(path);
  const char* mark = ::getenv(kRunMarkName);
  return mark ? mark : "";
}

TEST_F(DirectoryLocks, ANestedRunFailsAtOnceWhereAnotherWaits) {
  ASSERT_EQ(::getenv(kRunMarkName), nullptr);
  const std::string mark = mark_while_held(".");
  ASSERT_EQ(mark.substr(0, mark.find(':')), std::to_string(::getpid()));
  EXPECT_EQ(::getenv(kRunMarkName), nullptr);  // gone with the lock

  // The outer run (here the test's parent, a process that is there) holds
  // the lock; this run inherited its mark.
  Descriptor outer(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(outer.get(), LOCK_EX), 0);
  const std::string inherited = std::to_string(::getppid()) + mark.substr(mark.find(':'));
  ::setenv(kRunMarkName, inherited.c_str(), 1);
  try {
    lock_directory(".");
    ADD_FAILURE() << "locked";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.position(), RaisePosition::LockHeldByOuterRun);
  }
  // Another directory's mark, or none that is held: the lock is taken.
  directory("other");
  EXPECT_NE(lock_directory("other"), nullptr);
  outer.reset();
  EXPECT_NE(lock_directory("."), nullptr);
  EXPECT_EQ(::getenv(kRunMarkName), inherited);  // the inherited mark back
  ::unsetenv(kRunMarkName);
}

}  // namespace
}  // namespace kvl
