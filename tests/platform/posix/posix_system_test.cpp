// The program side of the real System: environment, own directory, output.

#include "platform/posix/posix_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "support/scratch_directory.h"

// Checks PosixSystem against the live process and file system. Its answers are compared with the
// environ array, the directory that holds the test binary, and a standard output whose reader has
// gone; the last test creates run files in a scratch directory that is made current, so bare names
// resolve there. The signal action and descriptor 1 belong to the whole process, so the pipe test
// saves both and puts them back before it checks its result.
extern char** environ;

namespace kvl {
namespace {

TEST(PosixSystem, EnvironmentEntriesInTheirOrder) {
  // The value holds a second '=', so the entry must come back as one whole string, not cut into
  // name and value.
  ASSERT_EQ(::setenv("KVL_PLATFORM_ORDER", "a=b", 1), 0);
  PosixSystem system;
  std::vector<std::string> entries = system.environment();
  std::vector<std::string> expected;
  for (char** entry = environ; *entry != nullptr; ++entry) expected.emplace_back(*entry);
  EXPECT_EQ(entries, expected);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "KVL_PLATFORM_ORDER=a=b"), entries.end());
  ::unsetenv("KVL_PLATFORM_ORDER");
}

TEST(PosixSystem, OwnDirectoryHoldsTheRunningProgram) {
  PosixSystem system;
  std::string directory = system.own_directory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory[0], '/');
  EXPECT_TRUE(std::filesystem::exists(directory + "/platform_tests"));
}

TEST(PosixSystem, OutputToAClosedPipeIsLost) {
  struct sigaction ignore {};
  // By default SIGPIPE would end the test program at the write; ignored, the write fails with
  // EPIPE instead.
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  ::sigaction(SIGPIPE, &ignore, &saved);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  // This duplicate keeps the real standard output open while descriptor 1 is the pipe's write end.
  int standard_output = ::dup(STDOUT_FILENO);
  ::dup2(pipe_ends[1], STDOUT_FILENO);
  ::close(pipe_ends[1]);

  PosixSystem system;
  system.write_output("lost");  // returns: nothing raised, nothing retried forever
  // Kept in a variable and checked only after the restore, as a failure message printed now would
  // go into the broken pipe.
  bool terminal = system.is_terminal(STDOUT_FILENO);

  ::dup2(standard_output, STDOUT_FILENO);
  ::close(standard_output);
  ::sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_FALSE(terminal);
}

class PosixRunFiles : public ScratchDirectory {
 protected:
  PosixSystem system;
};

// Whatever stands under exactly the run file's name is there, of any kind;
// a case twin is another name.
TEST_F(PosixRunFiles, ARunFileIsThereOfAnyKind) {
  EXPECT_FALSE(system.run_file_exists("DIRS.LST"));
  file("dirs.lst", "a user's");
  EXPECT_FALSE(system.run_file_exists("DIRS.LST"));
  // The link points at nothing, so a check that followed links would miss it.
  const std::vector<std::function<void()>> kinds = {
      [&] { file("DIRS.LST", "x"); },
      [&] { directory("DIRS.LST"); },
      [&] { fifo("DIRS.LST"); },
      [&] { link("NOWHERE", "DIRS.LST"); },
  };
  for (const auto& make : kinds) {
    make();
    EXPECT_TRUE(system.run_file_exists("DIRS.LST"));
    // Removes the link itself, not its target, and frees the name for the next kind.
    std::filesystem::remove(path("DIRS.LST"));
  }
}

}  // namespace
}  // namespace kvl
