// The list builder's tests linked against the jump trap that the DOS build
// uses (platform/jump_trap.h) instead of the exception trap: what a failure
// leaves open when it drops frames without their destructors. This file
// checks that the jump trap is the one linked.

#include "platform/jump_trap.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/trap.h"

// What the dropped frames had allocated stays the process's until it ends,
// as on DOS: no leak report under the sanitizers. The files are what
// matters, and the fake System counts those.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace kvl {

void end_without_trap() { std::abort(); }

namespace {

TEST(JumpTrap, AFailureDropsTheFramesBetweenWithoutTheirDestructors) {
  int destroyed = 0;
  struct Counted {
    int& count;
    ~Counted() { ++count; }
  };
  Failure failure;
  EXPECT_FALSE(run_trapped(
      [&] {
        Counted counted{destroyed};
        raise_failure(FailureKind::DiskFull, RaisePosition::FileWrite);
      },
      RaisePosition::RunOther, failure));
  EXPECT_EQ(destroyed, 0) << "the exception trap is linked, not the jump trap";
  EXPECT_EQ(failure.position(), RaisePosition::FileWrite);
}

}  // namespace
}  // namespace kvl
