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
  session.copy_in(DosboxSession::test_program("LAUNCH.COM"), "LAUNCH.COM");
  session.write("LOW\\DIRS.KVL", "earlier lines\r\n");
  session.write("FILES\\A.ZIP", "zip");
  session.run("@echo off\ncd \\LOW\n" +
                  with_status(launch_in_little_memory(DosboxSession::kvl_com(),
                                                      "C:\\KVL.COM C:\\FILES >C:\\LOW.OUT"),
                              "C:\\LOW.ST") +
                  "cd \\\n",
              std::chrono::seconds(30));
  EXPECT_EQ(status_in(session, "LOW.ST"), "1");
  EXPECT_EQ(session.read("LOW.OUT"), "Not enough memory\r\n");
  EXPECT_EQ(session.read("LOW\\DIRS.KVL"), "earlier lines\r\n");
  EXPECT_FALSE(session.exists("LOW\\DIRS.LST"));
}

}  // namespace
}  // namespace kvl
