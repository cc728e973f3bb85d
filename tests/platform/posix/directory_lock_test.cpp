// The one-run-per-directory lock on a real directory.

#include "platform/posix/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/lock_holder.h"
#include "platform/posix/posix_system.h"
#include "support/scratch_directory.h"
#include "support/spawn.h"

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

TEST_F(DirectoryLocks, TheInterpreterInheritsAMarkThatGoesWithTheLock) {
  ASSERT_EQ(::getenv(kRunMarkName), nullptr);
  struct stat identity {};
  ASSERT_EQ(::stat(".", &identity), 0);
  EXPECT_EQ(mark_while_held("."), std::to_string(::getpid()) + ":" +
                                      std::to_string(identity.st_dev) + ":" +
                                      std::to_string(identity.st_ino));
  EXPECT_EQ(::getenv(kRunMarkName), nullptr);
  ::setenv(kRunMarkName, "earlier", 1);
  mark_while_held(".");
  EXPECT_STREQ(::getenv(kRunMarkName), "earlier");  // the inherited mark back
  ::unsetenv(kRunMarkName);
}

// lock_directory(".") in a child of this process, without a mark: 0 when it
// failed at once for a lock held by a run it runs under, 1 when it locked,
// 2 for another failure; nothing when it had to be stopped.
std::optional<int> nested_lock() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv(kRunMarkName);
    int code = 1;
    try {
      lock_directory(".");
    } catch (const Failure& failure) {
      code = failure.position() == RaisePosition::LockHeldByOuterRun ? 0 : 2;
    }
    ::_exit(code);
  }
  bool timed_out = false;
  const std::optional<int> status = wait_for_child_until(
      child, std::chrono::steady_clock::now() + std::chrono::seconds(5), timed_out);
  if (timed_out || !status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

// A run started from inside a run of the same directory, whatever its
// environment, fails at once: the lock's holder is a process it runs under.
// Under a holder of another directory's lock it locks.
TEST_F(DirectoryLocks, ALockHeldByAProcessThisRunsUnderFailsAtOnce) {
  directory("other");
  Descriptor outer(::open("other", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(outer.get(), LOCK_EX), 0);
  EXPECT_EQ(nested_lock(), std::optional<int>(1));
  Descriptor same(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_EQ(::flock(same.get(), LOCK_EX), 0);
  EXPECT_EQ(nested_lock(), std::optional<int>(0));
}

// Whether the lock table shows a request waiting for a flock on `inode`.
bool someone_waits_for(ino_t inode) {
  std::ifstream table("/proc/locks");
  std::string line;
  const std::string file = ":" + std::to_string(inode) + " ";
  while (std::getline(table, line)) {
    if (line.find(" -> FLOCK ") != std::string::npos && line.find(file) != std::string::npos)
      return true;
  }
  return false;
}

// A lock held by a run that this one does not run under is waited for,
// whatever mark the environment holds: one naming pid 1, the parent, the
// holder itself, or a number out of range. Each time the holder lets go
// once it sees this run waiting.
TEST_F(DirectoryLocks, AMarkNeverMakesARunFailThatWouldHaveWaited) {
  struct stat identity {};
  ASSERT_EQ(::stat(".", &identity), 0);
  const std::string directory =
      ":" + std::to_string(identity.st_dev) + ":" + std::to_string(identity.st_ino);
  for (const std::string holder_mark : {"1", "parent", "holder", "99999999999999999999", "-1"}) {
    SCOPED_TRACE(holder_mark);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      Descriptor held(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      const bool locked = ::flock(held.get(), LOCK_EX) == 0;
      const char byte = locked ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      for (int tries = 0; tries < 500 && !someone_waits_for(identity.st_ino); ++tries)
        ::usleep(10000);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 'y');
    const std::string pid = holder_mark == "parent"   ? std::to_string(::getppid())
                            : holder_mark == "holder" ? std::to_string(holder)
                                                      : holder_mark;
    ::setenv(kRunMarkName, (pid + directory).c_str(), 1);
    try {
      EXPECT_NE(lock_directory("."), nullptr);
    } catch (const Failure& failure) {
      ADD_FAILURE() << "failed at 0x" << std::hex << static_cast<int>(failure.position());
    }
    ::unsetenv(kRunMarkName);
    int status = 0;
    ::waitpid(holder, &status, 0);
  }
}

TEST_F(DirectoryLocks, WhetherAProcessHasADirectoryOpen) {
  directory("open");
  directory("closed");
  Descriptor open(::open("open", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat opened {};
  struct stat closed {};
  ASSERT_EQ(::stat("open", &opened), 0);
  ASSERT_EQ(::stat("closed", &closed), 0);
  EXPECT_TRUE(has_open(::getpid(), opened));
  EXPECT_FALSE(has_open(::getpid(), closed));
}

// The kernel's lock table, line by line: held flocks only, numbers in range.
TEST(LockTable, HeldFlocksOnly) {
  const struct {
    const char* line;
    std::optional<LockTableEntry> entry;
  } cases[] = {
      {"1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234567 0 EOF",
       LockTableEntry{4242, 0xfe, 1, 1234567}},
      {"12: FLOCK  ADVISORY  WRITE 7 00:2a:99 0 EOF", LockTableEntry{7, 0, 0x2a, 99}},
      {"1: -> FLOCK  ADVISORY  WRITE 4243 fe:01:1234567 0 EOF", std::nullopt},
      {"2: POSIX  ADVISORY  WRITE 4242 fe:01:1234567 0 EOF", std::nullopt},
      {"3: OFDLCK ADVISORY  READ -1 fe:00:11069396 201 201", std::nullopt},
      {"1: FLOCK  ADVISORY  WRITE 99999999999999999999 fe:01:1234567 0 EOF", std::nullopt},
      {"1: FLOCK  ADVISORY  WRITE 0 fe:01:1234567 0 EOF", std::nullopt},
      {"1: FLOCK  ADVISORY  WRITE 4242 fe:01 0 EOF", std::nullopt},
      {"1: FLOCK  ADVISORY  WRITE 4242 fe:01:12x 0 EOF", std::nullopt},
      {"FLOCK  ADVISORY  WRITE 4242 fe:01:1234567 0 EOF", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<LockTableEntry> entry = parse_lock_table_line(c.line);
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->holder, c.entry->holder);
    EXPECT_EQ(entry->major, c.entry->major);
    EXPECT_EQ(entry->minor, c.entry->minor);
    EXPECT_EQ(entry->inode, c.entry->inode);
  }
}

}  // namespace
}  // namespace kvl
