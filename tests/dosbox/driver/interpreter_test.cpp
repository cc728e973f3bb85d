// Starting the interpreter: \COMMAND.COM of whatever drive is current, and
// the memory claimed back when the interpreter left a program resident
// above KVL.COM's block.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
    session.install();
    session.write("PCB\\NEWS.TXT", "news");
  }
  DosboxSession session;
};

constexpr const char* kListing = "NEWS     TXT      4096 12-24-26   9:00p\r\n";

TEST_F(Interpreter, WithoutComspecCommandComOfTheCurrentDriveIsStarted) {
  // D: is current and only D: has a COMMAND.COM, the stand-in.
  session.mkdir("D");
  session.copy_in(DosboxSession::test_program("STANDIN.COM"), "D\\COMMAND.COM");
  session.write("D\\LISTING.IN", kListing);
  session.mount_folder('D', "D");
  session.run("@echo off\nset COMSPEC=\nD:\n" +
              with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\D.ST") +
              "C:\nset COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "D.ST"), "0");
  EXPECT_EQ(session.read("D\\TAIL.BIN"), "\x17/C DIR C:\\PCB >DIRS.LST\r");
  EXPECT_EQ(session.read("D\\DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
}

TEST_F(Interpreter, AResidentProgramAboveTheBlockLeavesTheLargestBlock) {
  // The stand-in stays resident right after KVL.COM's 64 KiB block: the
  // block can't grow back to all memory, and the run goes on in its own.
  session.write("RESIDENT.IN", "");
  session.write("LISTING.IN", kListing);
  session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\n" +
              with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\ST") +
              "set COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "ST"), "0");
  EXPECT_EQ(session.read("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  EXPECT_TRUE(session.read("OUT.TXT").ends_with(kProgress + kDone)) << session.read("OUT.TXT");
}

}  // namespace
}  // namespace kvl
