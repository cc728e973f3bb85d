// Ctrl-C and Ctrl-Break while the listing is made. DOSBox's DOS never acts
// on either, so a Ctrl-C typed here waits in the type-ahead as on a genuine
// DOS under BREAK OFF: the run fails all the same, the key does not reach
// the next program, and every other key waiting stays, in its order. The
// stand-in types the keys (and takes Ctrl-Break as the BIOS does) while it
// runs; BIOSKEYS.COM sets the BIOS's Ctrl-Break flag and reads back the
// flag and the keys left.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class BreakKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
    session.install();
    session.write("PCB\\NEWS.TXT", "news");
    session.write("LISTING.IN", "NEWS     TXT      4096 12-24-26   9:00p\r\n");
  }
  // KVL.COM C:\PCB with the stand-in as the interpreter, `before` run
  // ahead of it; the status, then the Ctrl-Break flag and the keys left,
  // as BIOSKEYS.COM reads them.
  void run(const std::string& before) {
    session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\n" + before +
                with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\ST") +
                "C:\\BIOSKEYS.COM W C:\\KEYS.OUT\nset COMSPEC=Z:\\COMMAND.COM\n");
  }
  DosboxSession session;
};

TEST_F(BreakKeys, CtrlCTypedWhileTheInterpreterRunsFailsTheRun) {
  session.write("KEYS.IN",
                "a\x03"
                "b");
  run("");
  EXPECT_EQ(status_in(session, "ST"), "1");
  EXPECT_TRUE(session.read("OUT.TXT").ends_with(failure_screen("C:\\PCB")))
      << session.read("OUT.TXT");
  EXPECT_FALSE(session.exists("DIRS.KVL"));
  EXPECT_EQ(session.read("KEYS.OUT"), "0 0061 0062\r\n") << "the Ctrl-C was left, or a key lost";
}

TEST_F(BreakKeys, CtrlCTypedBeforeTheInterpreterStartsKeepsItFromStarting) {
  // Waiting when the interpreter is to start (typed while KVL.COM loads,
  // put in the buffer as the keyboard does): it never runs.
  run("C:\\KEYSTUF.COM 0 x\nC:\\BIOSKEYS.COM C\n");
  EXPECT_EQ(status_in(session, "ST"), "1");
  EXPECT_FALSE(session.exists("TAIL.BIN")) << "the interpreter was started";
  EXPECT_EQ(session.read("KEYS.OUT"), "0 0078\r\n");
}

TEST_F(BreakKeys, CtrlBreakFailsTheRunAndIsNotLeftForDos) {
  // Ctrl-Break, then a key typed after it.
  session.write("KEYS.IN", std::string("\0z", 2));
  run("");
  EXPECT_EQ(status_in(session, "ST"), "1");
  EXPECT_FALSE(session.exists("DIRS.KVL"));
  EXPECT_EQ(session.read("KEYS.OUT"), "0 007A\r\n") << "the flag was left set";
}

TEST_F(BreakKeys, AFlagAndKeysFromBeforeTheRunAreNoPressAndStay) {
  // Ctrl-Break pressed at some time before KVL started, keys typed ahead
  // for what comes after it: the run is done, and both are left as found.
  run("C:\\BIOSKEYS.COM B\nC:\\KEYSTUF.COM 0 xy\n");
  EXPECT_EQ(status_in(session, "ST"), "0");
  EXPECT_EQ(session.read("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  EXPECT_EQ(session.read("KEYS.OUT"), "1 0078 0079\r\n");
}

}  // namespace
}  // namespace kvl
