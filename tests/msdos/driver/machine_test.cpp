// What KVL.COM does to the machine on the genuine MS-DOS, whose critical
// errors, handlers, Ctrl-Break checking and memory chain are real: DOS never
// asks its disk-error question for KVL.COM, the interpreter runs with the
// system's handlers and checking, KVL.COM has its own again once it is
// back, and a run leaves memory, every vector and the checking as it found
// them, whether it worked, showed the usage screen or failed before or after
// the interpreter.

#include <gtest/gtest.h>

#include "fat_image.h"
#include "msdos_session.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
    session.copy_in(MsdosSession::test_program("STANDIN.COM"), "STANDIN.COM");
    session.copy_in(MsdosSession::test_program("SPY.COM"), "SPY.COM");
    session.write("PCB\\NEWS.TXT", "news");
  }
  MsdosSession session;
};

constexpr const char* kQuestion = "Abort, Retry";
constexpr const char* kListing = "NEWS     TXT      4096 12-24-26   9:00p\r\n";

TEST_F(Machine, AnEmptyDriveFailsWithoutDosAsking) {
  // Drive B: is there with no disk. Were DOS's own question to show, Fail
  // would answer it.
  session.answer_prompt(kQuestion, "f");
  session.mkdir("W1");
  session.mkdir("W2");
  session.run("cd \\W1\n" + with_status("C:\\KVL.COM B:>OUT.TXT", "C:\\B1.ST") + "cd \\W2\n" +
              with_status("C:\\KVL.COM B:\\>OUT.TXT", "C:\\B2.ST") + "cd \\\n");
  EXPECT_TRUE(session.prompt_screens().empty()) << "DOS asked: " << kQuestion;
  const struct {
    const char* folder;
    const char* status;
    const char* target;
  } runs[] = {{"W1", "B1.ST", "B:"}, {"W2", "B2.ST", "B:\\"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.target);
    EXPECT_EQ(status_in(session, run.status), "1");
    const std::string out = session.read(std::string(run.folder) + "\\OUT.TXT");
    EXPECT_NE(out.find(failure_screen(run.target)), std::string::npos) << out;
    EXPECT_FALSE(session.exists(std::string(run.folder) + "\\DIRS.LST"));
    EXPECT_FALSE(session.exists(std::string(run.folder) + "\\DIRS.KVL"));
  }
}

TEST_F(Machine, AnInterpreterEndedByAbortAtADiskErrorFailsTheRun) {
  // The stand-in writes the listing, then meets the empty drive B: under
  // the system's INT 24h, whose question Abort answers: DOS ends it.
  session.answer_prompt(kQuestion, "a");
  session.write("LISTING.IN", kListing);
  session.write("ABORT.IN", "");
  session.run("set COMSPEC=C:\\STANDIN.COM\n" +
              with_status("C:\\KVL.COM C:\\PCB>OUT.TXT", "C:\\ST") +
              "set COMSPEC=A:\\COMMAND.COM\n");
  // The harness keeps a screen each time the waiting question's screen
  // changes (the answer's echo among them): one or more.
  EXPECT_FALSE(session.prompt_screens().empty()) << "the interpreter meets DOS's own question";
  EXPECT_EQ(status_in(session, "ST"), "1");
  const std::string out = session.read("OUT.TXT");
  EXPECT_NE(out.find(failure_screen("C:\\PCB")), std::string::npos) << out;
  EXPECT_FALSE(session.exists("DIRS.KVL"));
}

TEST_F(Machine, AnInterpreterEndedByCtrlCFailsTheRun) {
  // The stand-in writes the listing, then types Ctrl-C and lets DOS see
  // it: COMMAND.COM's INT 23h ends it, and asks after KVL.COM whether the
  // batch ends, which No answers.
  session.answer_prompt("Terminate batch job", "n");
  session.write("LISTING.IN", kListing);
  session.write("CTRLC.IN", "");
  session.run("set COMSPEC=C:\\STANDIN.COM\n" +
              with_status("C:\\KVL.COM C:\\PCB>OUT.TXT", "C:\\ST") +
              "set COMSPEC=A:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "ST"), "1");
  const std::string out = session.read("OUT.TXT");
  EXPECT_NE(out.find(failure_screen("C:\\PCB")), std::string::npos) << out;
  EXPECT_FALSE(session.exists("DIRS.KVL"));
}

TEST_F(Machine, MemoryThatCantBeClaimedBackFailsTheRun) {
  // SPY.COM damages KVL.COM's memory control block as it claims its
  // memory back after the interpreter, and mends it as KVL.COM ends.
  session.write("LISTING.IN", kListing);
  session.run("set COMSPEC=C:\\STANDIN.COM\nC:\\SPY.COM M\n" +
              with_status("C:\\KVL.COM C:\\PCB>OUT.TXT", "C:\\ST") +
              "set COMSPEC=A:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "ST"), "1");
  const std::string out = session.read("OUT.TXT");
  EXPECT_NE(out.find(banner() + failure_screen("C:\\PCB")), std::string::npos) << out;
  EXPECT_FALSE(session.exists("DIRS.KVL"));
}

TEST_F(Machine, TheInterpreterGetsTheSystemsHandlersAndKvlTakesItsOwnBack) {
  session.write("LISTING.IN", kListing);
  session.write("MEMORY.IN", "");
  session.run("BREAK ON\nset COMSPEC=C:\\STANDIN.COM\nC:\\SPY.COM I\n" +
              with_status("C:\\KVL.COM C:\\PCB>OUT.TXT", "C:\\ST") +
              "C:\\SPY.COM R SPY.OUT\nset COMSPEC=A:\\COMMAND.COM\nBREAK OFF\n");
  EXPECT_EQ(status_in(session, "ST"), "0");
  EXPECT_EQ(session.read("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  // While the interpreter runs: the checking as it was, INT 23h and 24h
  // not KVL.COM's but the very ones it started with, its own two FCBs.
  const std::string memory = session.read("MEMORY.OUT");
  EXPECT_EQ(memory.substr(0, 5), "1000 ") << memory;
  EXPECT_EQ(memory.substr(10, 1), "1") << memory;
  EXPECT_EQ(memory.substr(12, 2), "00") << memory;
  EXPECT_EQ(memory.substr(15, 2), "11") << memory;
  EXPECT_EQ(memory.substr(18, 2), "11") << memory;
  // Back from it, as KVL.COM opens the listing: its own handlers, the
  // checking off.
  EXPECT_EQ(session.read("SPY.OUT"), "1 0 11\r\n");
}

TEST_F(Machine, MemoryAndVectorsAsTheRunFoundThem) {
  session.write("FILES\\A.ZIP", "zip");
  session.mkdir("WORK");
  // MEM and VECDUMP run from the same folder each time, so that their own
  // blocks and vectors are the same too.
  const auto look = [](const std::string& name) {
    return "C:\\VECDUMP.COM C:\\" + name + ".VEC\nMEM /DEBUG >C:\\" + name + ".MEM\n";
  };
  // BREAK ON: KVL.COM turns the checking off while it runs.
  session.run("BREAK ON\ncd \\WORK\n" + look("BEFORE") + "C:\\KVL.COM C:\\FILES\n" + look("RUN") +
              "C:\\KVL.COM\n" + look("USAGE") + "C:\\KVL.COM C:\\NOPE\n" + look("NOPE") +
              "SET COMSPEC=C:\\NONE.COM\nC:\\KVL.COM C:\\FILES\nSET COMSPEC=A:\\COMMAND.COM\n" +
              look("SPAWN") + "cd \\\n");
  const std::string vectors = session.read("BEFORE.VEC");
  const std::string memory = session.read("BEFORE.MEM");
  ASSERT_EQ(vectors.size(), 1025u);
  ASSERT_EQ(vectors[1024], 1);
  ASSERT_NE(memory.find("COMMAND"), std::string::npos) << memory;
  ASSERT_EQ(session.read("WORK\\DIRS.KVL"), "C:\\FILES\\A.ZIP\r\n") << "the run worked";
  for (const char* name : {"RUN", "USAGE", "NOPE", "SPAWN"}) {
    SCOPED_TRACE(name);
    const std::string after = session.read(std::string(name) + ".VEC");
    EXPECT_EQ(after.size(), vectors.size());
    if (after.size() != vectors.size()) continue;
    for (std::size_t vector = 0; vector < 256; ++vector) {
      EXPECT_EQ(after.substr(vector * 4, 4), vectors.substr(vector * 4, 4))
          << "INT " << std::hex << vector << "h";
    }
    EXPECT_EQ(after[1024], vectors[1024]) << "Ctrl-Break checking";
    EXPECT_EQ(session.read(std::string(name) + ".MEM"), memory);
  }
}

TEST_F(Machine, ADiskTakenOutDuringThePassesEndsInTheLastResortMessage) {
  // KVL.COM works in B:. SPY.COM holds the second opening of DIRS.LST (the
  // LZH pass) while the host takes the disk out, and DOS then reports a
  // general failure of drive B: to KVL.COM's INT 24h handler, which fails
  // the call: the pass fails, and the end step can't write the ARJ pass's
  // line either, which the last-resort message says. DOS asks nothing.
  write_fat_image(session.host_path("B.IMG"),
                  {{"LISTING.IN", "OLD      ARJ       100 12-24-26   9:00p\r\n"}}, 200);
  session.floppy_b(session.host_path("B.IMG"));
  session.at_mark({"monitor eject -f floppy1"});
  session.answer_prompt(kQuestion, "f");
  session.run("set COMSPEC=C:\\STANDIN.COM\nC:\\SPY.COM H2\nB:\n" +
              with_status("C:\\KVL.COM C:\\PCB>C:\\OUT.TXT", "C:\\ST") +
              "C:\nset COMSPEC=A:\\COMMAND.COM\n");
  EXPECT_TRUE(session.prompt_screens().empty()) << "DOS asked: " << kQuestion;
  EXPECT_EQ(status_in(session, "ST"), "1");
  const std::string out = session.read("OUT.TXT");
  EXPECT_TRUE(out.ends_with("Now Processing ARJ Archives.\r\n" + failure_screen("C:\\PCB") +
                            "\r\nDevice I/O error in line 400 of module KVL      at address "
                            "0000:0102\r\n"))
      << out;
}

}  // namespace
}  // namespace kvl
