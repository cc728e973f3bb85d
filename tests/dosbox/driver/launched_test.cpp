// KVL.COM started by LAUNCH.COM in too little memory. DOSBox leaves a
// .COM's stack at FFFEh even in a block smaller than 64 KiB: the block's
// end must stop the run all the same, before its stack runs over memory
// that is not its own.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "launch.h"

namespace kvl {
namespace {

TEST(Launched, TooLittleMemoryEndsWithItsMessageAndErrorlevel1) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  DosboxSession session;
  session.install();
  expect_little_memory_refused(session);
}

}  // namespace
}  // namespace kvl
