#include "support/spawn.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace kvl {
namespace {

TEST(Spawn, WaitingForWhatIsNoChildEnds) {
  EXPECT_FALSE(wait_for_child(1));
  bool timed_out = false;
  EXPECT_FALSE(wait_for_child_until(1, std::chrono::steady_clock::now(), timed_out));
}

TEST(Spawn, StatusAndOutputOfARun) {
  TempDir work;
  work.write("here", "");
  Outcome listed = run_captured({"/bin/ls"}, work.path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.output, "here\n");
  EXPECT_EQ(run_captured({"/bin/sh", "-c", "exit 3"}, work.path()).status, 3);
  EXPECT_EQ(run_captured({"/bin/sh", "-c", "kill -TERM $$"}, work.path()).status, 128 + 15);
}

// Under the asan preset the sanitizers' options reach the children whose
// environment is replaced, and a report anywhere below fails the test.
TEST(Spawn, SanitizerReportsOfChildrenFailTheTest) {
  const char* before = std::getenv("ASAN_OPTIONS");
  std::string kept = before ? before : "";
  setenv("ASAN_OPTIONS", "exitcode=86", 1);
  TempDir work;
  Outcome env = run_captured({"/usr/bin/env"}, work.path(), {"PATH=/bin"});
  EXPECT_NE(env.output.find("ASAN_OPTIONS=exitcode=86:log_path="), std::string::npos) << env.output;
  EXPECT_NONFATAL_FAILURE(run_captured({"/bin/sh", "-c", "exit 86"}, work.path()),
                          "sanitizers' status");
  // A grandchild's report, whatever the child's status.
  EXPECT_NONFATAL_FAILURE(
      run_captured({"/bin/sh", "-c", "(echo use-after-free >\"${ASAN_OPTIONS##*log_path=}.42\")"},
                   work.path()),
      "use-after-free");
  if (before) {
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
}

}  // namespace
}  // namespace kvl
