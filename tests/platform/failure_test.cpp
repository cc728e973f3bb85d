/*
 * Checks the fixed text of each failure kind, then how run_trapped turns whatever its body throws
 * into a false return and a filled Failure. The trap tests pass a body, a fallback position and a
 * Failure to fill in, and read kind and position back from it. Nested traps show that a failure
 * stops at the innermost one and reaches the outer only when raised again.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/trap.h"

namespace kvl {
namespace {

// The last-resort message names a failure by these texts, exactly.
TEST(Failure, EachKindHasItsStandardText) {
  const struct {
    FailureKind kind;
    std::string_view text;
  } table[] = {
      {FailureKind::DiskFull, "Disk full"},
      {FailureKind::PermissionDenied, "Permission denied"},
      {FailureKind::PathFileAccess, "Path/File access error"},
      {FailureKind::DiskNotReady, "Disk not ready"},
      {FailureKind::DiskMediaError, "Disk-media error"},
      {FailureKind::DeviceFault, "Device fault"},
      {FailureKind::DeviceUnavailable, "Device unavailable"},
      {FailureKind::DeviceIoError, "Device I/O error"},
      {FailureKind::FileNotFound, "File not found"},
      {FailureKind::PathNotFound, "Path not found"},
      {FailureKind::InvalidPath, "Invalid path"},
      {FailureKind::CommandTooLong, "Command line too long"},
      {FailureKind::NotEnoughMemory, "Not enough memory"},
      {FailureKind::ReadPastEnd, "Read past end of file"},
      {FailureKind::ListingCommandFailed, "Listing command failed"},
  };
  // Counts on ListingCommandFailed being the last enumerator and on values running from 0: it is
  // 14 here, so 15 rows are needed. A kind added before it stops the build until its text has a
  // row.
  static_assert(std::size(table) == static_cast<std::size_t>(FailureKind::ListingCommandFailed) + 1,
                "one row for each kind");
  for (const auto& row : table) {
    EXPECT_EQ(failure_text(row.kind), row.text) << static_cast<int>(row.kind);
  }
}

TEST(Trap, EveryExceptionStandsForAFailure) {
  struct Case {
    std::function<void()> raiser;
    FailureKind kind;
    RaisePosition position;
  };
  // Only a raised Failure keeps its own position, FileWrite here although the trap is given
  // SpentTrapOther. Foreign exceptions take the position handed to the trap; bad_alloc alone gets
  // a kind of its own, and even a thrown int is caught.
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
    EXPECT_FALSE(run_trapped(c.raiser, RaisePosition::SpentTrapOther, failure));
    EXPECT_EQ(failure.kind(), c.kind);
    EXPECT_EQ(failure.position(), c.position);
  }
}

TEST(Trap, ABodyThatReturnsRunsToItsEnd) {
  int steps = 0;
  // Starts with values a default would not be mistaken for, so that a trap writing to it on
  // success would show.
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
              // Leaves the inner body here, so "x" is never added; the inner trap returns false
              // and "b" follows, which makes "ab".
              raise_failure(FailureKind::FileNotFound, RaisePosition::DeleteNotFound);
              steps += "x";
            },
            RaisePosition::SpentTrapOther, inner_failure);
        steps += inner ? "?" : "b";
        // The inner trap is already over, so this one goes to the outer trap: the same kind, but
        // with the new position FileClose.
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
