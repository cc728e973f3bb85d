// KVL.COM's screens as DOSBox shows them: a dump of B800:0000 and the BIOS
// cursor after each run, compared cell by cell, attributes included, with
// the list builder's own screen model driven through the same screens.

#include "console/screens.h"

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "listbuilder/type_pass.h"
#include "screen_dump.h"
#include "screen_model.h"

namespace kvl {
namespace {

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
    session.install();
    session.write("PCB\\NEWS.TXT", "news");
  }
  ScreenDump dump(const std::string& name) { return parse_screen_dump(session.read(name)); }
  DosboxSession session;
};

TEST_F(Screens, UsageFailureAndWorkingRunCellByCell) {
  const std::string long_missing = "C:\\" + std::string(8, 'N') + "\\" + std::string(40, 'M');
  session.run(
      "@echo off\n"
      "C:\\KVL.COM\nC:\\SCRDUMP.COM EMPTY.DMP\n"
      "C:\\KVL.COM C:\\PCB\\\nC:\\SCRDUMP.COM SLASH.DMP\n"
      "C:\\KVL.COM C:\\NOPE\nC:\\SCRDUMP.COM NOPE.DMP\n"
      "C:\\KVL.COM " +
      long_missing +
      "\nC:\\SCRDUMP.COM LONG.DMP\n"
      "cd \\PCB\nC:\\KVL.COM C:\\PCB\nC:\\SCRDUMP.COM C:\\RUN.DMP\ncd \\\n");

  {
    ScreenModel model;
    show_usage_screen(model.console, kEmptyPathError);
    const ScreenDump shown = dump("EMPTY.DMP");
    ASSERT_TRUE(shown.valid);
    EXPECT_EQ(differences(shown, model.console.screen()), "");
    // The error line's leading blank over the prefix's last cell, in 0Eh.
    EXPECT_EQ(shown.cell(10, 13).character, '>');
    EXPECT_EQ(shown.cell(10, 13).attribute, 0x0A);
    EXPECT_EQ(shown.cell(10, 14).attribute, 0x0E);
    EXPECT_EQ(shown.cell(1, 1).attribute, 0x1E);
  }
  {
    ScreenModel model;
    show_usage_screen(model.console, kTrailingBackslashError);
    EXPECT_EQ(differences(dump("SLASH.DMP"), model.console.screen()), "");
  }
  for (const auto& [file, target] :
       {std::pair{"NOPE.DMP", std::string("C:\\NOPE")}, std::pair{"LONG.DMP", long_missing}}) {
    SCOPED_TRACE(file);
    ScreenModel model;
    show_failure_screen(model.console, target);
    EXPECT_EQ(differences(dump(file), model.console.screen()), "");
  }
  {
    ScreenModel model;
    show_banner_screen(model.console);
    for (const TypePass& pass : kPassTable)
      show_progress_message(model.console, pass.progress_message);
    show_completion_message(model.console);
    const ScreenDump shown = dump("RUN.DMP");
    EXPECT_EQ(differences(shown, model.console.screen()), "");
    EXPECT_EQ(shown.text(10), "Done processing, file saved as --> DIRS.KVL");
    EXPECT_EQ(shown.cursor_row, 11);
  }
}

TEST_F(Screens, OutputToAnotherDeviceThanTheConsoleLeavesTheScreenAlone) {
  // NUL is a character device (bit 7) but not the console's output (bit 1):
  // plain lines go to it, and video memory and the cursor stay as they were.
  session.run("@echo off\ncd \\PCB\nC:\\SCRDUMP.COM C:\\BEFORE.DMP\n" +
              with_status("C:\\KVL.COM C:\\PCB >NUL", "C:\\DEV.ST") +
              "C:\\SCRDUMP.COM C:\\AFTER.DMP\ncd \\\n");
  EXPECT_EQ(status_in(session, "DEV.ST"), "0");
  EXPECT_EQ(session.read("PCB\\DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  const ScreenDump before = dump("BEFORE.DMP");
  const ScreenDump after = dump("AFTER.DMP");
  ASSERT_TRUE(before.valid && after.valid);
  int changed = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (!(before.cell(row, column) == after.cell(row, column))) ++changed;
    }
  }
  EXPECT_EQ(changed, 0) << "row 10 now: " << after.text(10);
  EXPECT_EQ(after.cursor_row, before.cursor_row);
  EXPECT_EQ(after.cursor_column, before.cursor_column);
}

TEST_F(Screens, HandOverAfterAStandInThatWritesToTheScreenAndLeavesRow25) {
  std::string screen;
  for (int line = 1; line <= 15; ++line) {
    screen += "STAND-IN " + std::to_string(100 + line).substr(1) + "\r\n";
  }
  session.write("SCREEN.IN", screen);
  session.write("LISTING.IN", "NEWS     TXT      4096 12-24-26   9:00p\r\n");
  session.run(
      "@echo off\nset COMSPEC=C:\\STANDIN.COM\n"
      "C:\\KVL.COM C:\\PCB\nC:\\SCRDUMP.COM HAND.DMP\n"
      "set COMSPEC=Z:\\COMMAND.COM\n");
  const ScreenDump shown = dump("HAND.DMP");
  ASSERT_TRUE(shown.valid);
  EXPECT_EQ(session.read("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  // The stand-in wrote rows 5 to 19 and left the cursor on row 25: a line
  // end first (one scroll), then six lines printed at row 24 (six more).
  // Nothing the stand-in wrote is painted over: its rows moved up by 7.
  // It wrote on rows the banner screen's clear left: light grey on black.
  for (int line = 4; line <= 15; ++line) {
    EXPECT_EQ(shown.text(line - 3), "STAND-IN " + std::to_string(100 + line).substr(1))
        << "row " << line - 3;
    EXPECT_EQ(shown.cell(line - 3, 1).attribute, 0x07) << "row " << line - 3;
  }
  for (int row = 13; row <= 17; ++row) EXPECT_EQ(shown.text(row), "") << "row " << row;
  int row = 18;
  for (const TypePass& pass : kPassTable) {
    EXPECT_EQ(shown.text(row), pass.progress_message);
    EXPECT_EQ(shown.cell(row, 1).attribute, 0x07);
    ++row;
  }
  EXPECT_EQ(shown.text(23), kCompletionMessage);
  EXPECT_EQ(shown.text(24), "");
  EXPECT_EQ(shown.text(25), "ROW 25") << "row 25 never scrolls";
  EXPECT_EQ(shown.cursor_row, 24);
  EXPECT_EQ(shown.cursor_column, 1);
}

}  // namespace
}  // namespace kvl
