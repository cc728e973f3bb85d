// Ctrl-C and Ctrl-Break pressed while the genuine COMMAND.COM makes the
// listing of a big directory, under BREAK ON and BREAK OFF, early and late
// in its DIR, in a run after a broken run, and before the interpreter
// starts. Under BREAK ON DOS stops the DIR (MS-DOS's "^C" echo ends the
// listing; FreeDOS echoes it to the screen) and COMMAND.COM ends normally;
// under BREAK OFF the DIR runs to its end and the key waits. Either way
// the run ends on the failure screen with status 1, and no key is left to
// interrupt the next command (the batch question at the next BREAK ON:
// "Terminate batch job (Y/N)?", FreeDOS's "Terminate batch file ...
// (Yes/No/All) ?").
//
// Keys go after emulated time: the DIR of 3,000 entries takes about 3 s of
// it on MS-DOS and 7 s on FreeDOS, and the interpreter starts a fraction of
// a second after MARK, so keys sent 0.8 s and 2.5 s after MARK land during
// the listing, early and late.

#include <gtest/gtest.h>

#include <cstdio>

#include "msdos_session.h"

namespace kvl {
namespace {

constexpr int kEntries = 3000;
constexpr const char* kEarly = "sleep 0.8";
constexpr const char* kLate = "sleep 2.5";
constexpr const char* kFooterEnd = "bytes free\r\n";

class BreakKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
    for (int i = 0; i < kEntries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "BIG\\F%05d.%s", i, i % 3 == 0 ? "ZIP" : "DAT");
      session.write(name, "x");
    }
    session.answer_prompt("Terminate batch", "n");
  }

  // One run of KVL.COM C:\BIG; its status in <name>.ST, its listing kept
  // as <name>.LST.
  static std::string kvl_run(const std::string& name) {
    return with_status("C:\\KVL.COM C:\\BIG", "C:\\" + name + ".ST") + "copy DIRS.LST " + name +
           ".LST >NUL\n";
  }

  // A run with `key` sent after `when`, the screen after it as <name>.DMP.
  // Then the BREAK ON that a waiting Ctrl-C would interrupt.
  std::string run_with_key(const std::string& name, const char* when, const std::string& key,
                           const std::string& checking) {
    session.at_mark({when, "key " + key});
    session.at_mark({"dump " + name + ".DMP"});
    return "C:\\MARK\n" + kvl_run(name) + "C:\\MARK\nBREAK ON\nBREAK " + checking + "\n";
  }

  void expect_failed(const std::string& name, const ScreenDump& shown) {
    SCOPED_TRACE(name);
    EXPECT_EQ(status_in(session, name + ".ST"), "1");
    ASSERT_TRUE(shown.valid);
    bool failure_shown = false;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(shown.text(row).find("Done processing"), std::string::npos);
      failure_shown |= shown.text(row).ends_with("C:\\BIG  :  Does not exist or is misspelled.");
    }
    EXPECT_TRUE(failure_shown) << "no failure screen";
    EXPECT_FALSE(session.exists("DIRS.KVL"));
  }
  void expect_failed(const std::string& name) {
    expect_failed(name, session.host_dump(name + ".DMP"));
  }

  // The key came while the DIR ran, and stopped it.
  void expect_dir_stopped(const std::string& name) {
    const std::string listing = session.read(name + ".LST");
    const std::string end = listing.substr(listing.size() < 60 ? 0 : listing.size() - 60);
    if (MsdosSession::freedos()) {
      EXPECT_FALSE(listing.ends_with(kFooterEnd)) << name << " ends in " << end;
    } else {
      EXPECT_TRUE(listing.ends_with("^C\r\n")) << name << " ends in " << end;
    }
  }

  void expect_no_key_left() {
    EXPECT_TRUE(session.prompt_screens().empty()) << "a break was left for the batch";
    EXPECT_TRUE(session.exists("AFTER.TXT"));
  }

  MsdosSession session;
};

// One group each, run side by side.
using BreakOn = BreakKeys;
using BreakOff = BreakKeys;

TEST_F(BreakOn, DosStopsTheDirAndTheRunFails) {
  std::string batch = "BREAK ON\n";
  batch += run_with_key("CEARLY", kEarly, "ctrl-c", "ON");
  batch += run_with_key("CLATE", kLate, "ctrl-c", "ON");
  batch += run_with_key("BEARLY", kEarly, "ctrl-pause", "ON");
  batch += run_with_key("BLATE", kLate, "ctrl-pause", "ON");
  session.run(batch + "ECHO after>AFTER.TXT\nBREAK OFF\n", std::chrono::seconds(120));
  for (const char* name : {"CEARLY", "CLATE", "BEARLY", "BLATE"}) {
    expect_failed(name);
    expect_dir_stopped(name);
  }
  expect_no_key_left();
}

TEST_F(BreakOn, ARunAfterABrokenRunFailsToo) {
  // Three runs in one batch with nothing typed between them: Ctrl-C during
  // the first DIR, Ctrl-Break during the second and the third. (The BIOS
  // empties its ring on Ctrl-Break, so that the third key leaves the
  // ring's places as the second left them.)
  session.at_mark(
      {kEarly, "key ctrl-c", "sleep 1.5", "key ctrl-pause", "sleep 1.5", "key ctrl-pause"});
  std::string batch = "BREAK ON\nC:\\MARK\n";
  for (const char* name : {"FIRST", "SECOND", "THIRD"})
    batch += kvl_run(name) + "C:\\SCRDUMP.COM C:\\" + name + ".DMP\n";
  session.run(batch + "BREAK ON\nECHO after>AFTER.TXT\nBREAK OFF\n", std::chrono::seconds(120));
  for (const char* name : {"FIRST", "SECOND", "THIRD"}) {
    expect_failed(name, session.dump(std::string(name) + ".DMP"));
    expect_dir_stopped(name);
  }
  expect_no_key_left();
}

TEST_F(BreakOn, ARunWithAKeyTypedAheadFailsToo) {
  // A run that leaves the keyboard's ring empty (the usage screen), then a
  // key typed ahead before the next run, during whose DIR Ctrl-Break is
  // pressed: DOS reads both away.
  session.at_mark({"sleep 1.5", "key ctrl-pause"});
  session.run("BREAK ON\nC:\\MARK\nC:\\KVL.COM\nC:\\KEYSTUF.COM 0 x\n" + kvl_run("AHEAD") +
                  "C:\\SCRDUMP.COM C:\\AHEAD.DMP\nBREAK ON\nECHO after>AFTER.TXT\nBREAK OFF\n",
              std::chrono::seconds(120));
  expect_failed("AHEAD", session.dump("AHEAD.DMP"));
  expect_dir_stopped("AHEAD");
  expect_no_key_left();
}

TEST_F(BreakOff, TheWholeListingIsMadeAndTheRunFails) {
  std::string batch = "BREAK OFF\n";
  batch += run_with_key("CEARLY", kEarly, "ctrl-c", "OFF");
  batch += run_with_key("BLATE", kLate, "ctrl-pause", "OFF");
  session.run(batch + "ECHO after>AFTER.TXT\n", std::chrono::seconds(120));
  for (const char* name : {"CEARLY", "BLATE"}) {
    expect_failed(name);
    EXPECT_TRUE(session.read(std::string(name) + ".LST").ends_with(kFooterEnd))
        << name << ": the DIR did not run to its end";
  }
  expect_no_key_left();
}

TEST_F(BreakOff, ACtrlBreakBeforeTheInterpreterFailsTheRunAndTheBatchGoesOn) {
  // SPY.COM holds KVL.COM's deletion of the earlier listing (the screen
  // already cleared, the interpreter not yet started) while the host
  // presses Ctrl-Break.
  session.copy_in(MsdosSession::test_program("SPY.COM"), "SPY.COM");
  session.at_mark({"key ctrl-pause"});
  session.run("BREAK OFF\nC:\\SPY.COM D1\n" + with_status("C:\\KVL.COM C:\\BIG", "C:\\EARLY.ST") +
              "C:\\SCRDUMP.COM C:\\EARLY.DMP\nECHO after>AFTER.TXT\nBREAK ON\nBREAK OFF\n");
  expect_failed("EARLY", session.dump("EARLY.DMP"));
  EXPECT_FALSE(session.exists("DIRS.LST")) << "the interpreter was started";
  expect_no_key_left();
}

}  // namespace
}  // namespace kvl
