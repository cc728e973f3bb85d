/*
 * Checks that run_trapped returns true when its body ends normally, and otherwise returns false
 * with the exception described in the Failure passed last. The position argument serves exceptions
 * that carry none of their own. A nested case shows that a body can go on, and raise again, after
 * an inner trap has returned.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/trap.h"

namespace kvl {
namespace {

TEST(Trap, EveryExceptionStandsForAFailure) {
  struct Case {
    std::function<void()> raiser;
    FailureKind kind;
    RaisePosition position;
  };
  const Case cases[] = {
      {[] { raise_failure(FailureKind::DiskFull, RaisePosition::FileWrite); },
       FailureKind::DiskFull, RaisePosition::FileWrite},
      {[] { throw std::bad_alloc(); }, FailureKind::NotEnoughMemory, RaisePosition::SpentTrapOther},
      {[] { throw std::runtime_error("x"); }, FailureKind::PathFileAccess,
       RaisePosition::SpentTrapOther},
      {[] { throw 42; }, FailureKind::PathFileAccess, RaisePosition::SpentTrapOther},
  };
  for (const Case& c : cases) {
    Failure failure;
    // The first case passes SpentTrapOther too, yet must report FileWrite: a raised failure's own
    // position wins over the fallback.
    EXPECT_FALSE(run_trapped(c.raiser, RaisePosition::SpentTrapOther, failure));
    EXPECT_EQ(failure.kind(), c.kind);
    EXPECT_EQ(failure.position(), c.position);
  }
}

TEST(Trap, ABodyThatReturnsRunsToItsEnd) {
  int steps = 0;
  // Given a kind beforehand, so that a write on the successful path would show.
  Failure failure(FailureKind::DiskFull, RaisePosition::FileWrite);
  EXPECT_TRUE(run_trapped([&] { ++steps; }, RaisePosition::SpentTrapOther, failure));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(failure.kind(), FailureKind::DiskFull);  // untouched
}

TEST(Trap, AFailureGoesToTheInnermostTrapAndAbandonsTheRestOfItsBody) {
  std::string steps;
  Failure outer_failure;
  Failure inner_failure;
  const bool outer = run_trapped(
      [&] {
        const bool inner = run_trapped(
            [&] {
              steps += "a";
              raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
              steps += "x";
            },
            RaisePosition::SpentTrapOther, inner_failure);
        steps += inner ? "?" : "b";
        // The inner trap has ended, so this reaches the outer one. The kind is carried over and
        // the position is new, which tells the two failures apart.
        raise_failure(inner_failure.kind(), RaisePosition::FileClose);
      },
      RaisePosition::SpentTrapOther, outer_failure);
  EXPECT_FALSE(outer);
  EXPECT_EQ(steps, "ab");
  EXPECT_EQ(inner_failure.position(), RaisePosition::DeleteNotFound);
  EXPECT_EQ(outer_failure.kind(), FailureKind::FileNotFound);
  EXPECT_EQ(outer_failure.position(), RaisePosition::FileClose);
}

}  // namespace
}  // namespace kvl
