#include "support/spawn.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kvl
