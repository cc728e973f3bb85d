#include "platform/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace kvl {
namespace {

TEST(CurrentFailure, EveryExceptionStandsForAFailure) {
  struct Case {
    std::function<void()> thrower;
    FailureKind kind;
    RaisePosition position;
  };
  const Case cases[] = {
      {[] { throw Failure(FailureKind::DiskFull, RaisePosition::FileWrite); },
       FailureKind::DiskFull, RaisePosition::FileWrite},
      {[] { throw std::bad_alloc(); }, FailureKind::NotEnoughMemory, RaisePosition::SpentTrapOther},
      {[] { throw std::runtime_error("x"); }, FailureKind::PathFileAccess,
       RaisePosition::SpentTrapOther},
      {[] { throw 42; }, FailureKind::PathFileAccess, RaisePosition::SpentTrapOther},
  };
  for (const Case& c : cases) {
    try {
      c.thrower();
      FAIL() << "nothing thrown";
    } catch (...) {
      Failure failure = current_failure(RaisePosition::SpentTrapOther);
      EXPECT_EQ(failure.kind(), c.kind);
      EXPECT_EQ(failure.position(), c.position);
    }
  }
}

}  // namespace
}  // namespace kvl
