// KVL.COM started by LAUNCH.COM, a program that sets up what COMMAND.COM
// can't: too little memory for it, and its standard error in a file. On
// the genuine DOS, which starts a .COM's stack at the top of a block
// smaller than 64 KiB and refuses to empty a read-only file.

#include <gtest/gtest.h>

#include "launch.h"
#include "msdos_session.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class Launched : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
  }
  MsdosSession session;
};

// Room to load KVL.COM and a little more: a stack far below the top of a
// 64 KiB segment, no room for the heap.
TEST_F(Launched, TooLittleMemoryEndsWithItsMessageAndErrorlevel1) {
  expect_little_memory_refused(session);
}

// The failure screen on standard output (a file here), and on standard
// error the reason as one line: the failure's standard text and the place
// that raised it. COMMAND.COM keeps the blank before the redirection in
// the tail, and so in the target path.
TEST_F(Launched, AReadOnlyListFileGivesItsReasonOnStandardError) {
  session.copy_in(MsdosSession::test_program("LAUNCH.COM"), "LAUNCH.COM");
  session.write("FILES\\A.ZIP", "zip");
  session.write("RO\\DIRS.KVL", "earlier lines\r\n");
  session.run(
      "cd \\RO\nATTRIB +R DIRS.KVL\n" +
      with_status(launch_with_standard_error("C:\\RO.ERR", "C:\\KVL.COM C:\\FILES >C:\\RO.OUT"),
                  "C:\\RO.ST") +
      "cd \\\n");
  EXPECT_EQ(status_in(session, "RO.ST"), "1");
  EXPECT_NE(session.read("RO.OUT").find(failure_screen("C:\\FILES ")), std::string::npos);
  EXPECT_EQ(session.read("RO.ERR"), "kvl: Permission denied (0000:0109)\r\n");
  EXPECT_EQ(session.read("RO\\DIRS.KVL"), "earlier lines\r\n");
}

}  // namespace
}  // namespace kvl
