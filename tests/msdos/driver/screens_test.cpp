// KVL.COM's screens on the genuine MS-DOS, read back from video memory with
// their attributes, and what DOS writes after a run: through the BIOS
// teletype, which keeps each cell's attribute, so it shows only where the
// cells KVL left are not black on black.

#include "console/screens.h"

#include <gtest/gtest.h>

#include "listbuilder/type_pass.h"
#include "msdos_session.h"
#include "screen_model.h"

namespace kvl {
namespace {

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
    session.write("PCB\\NEWS.TXT", "news");
  }
  MsdosSession session;
};

TEST_F(Screens, EachScreenCellByCellAndWhatDosWritesAfterItReadable) {
  // Echo on: the genuine COMMAND.COM shows its prompt ("C>"; FreeCOM's
  // "C:\PCB>") and the next command line after each run, then ECHO's text,
  // then SCRDUMP's own command line. Then a program that writes many rows:
  // MEM (FreeDOS's floppy has none: its DIR of A:).
  const bool freedos = MsdosSession::freedos();
  const std::string prompt_text = freedos ? "C:\\PCB>" : "C>";
  session.run(
      "echo on\ncd \\PCB\n"
      "C:\\KVL.COM C:\\PCB\nECHO AFTER THE RUN\nC:\\SCRDUMP.COM C:\\RUN.DMP\n"
      "C:\\KVL.COM\nECHO AFTER USAGE\nC:\\SCRDUMP.COM C:\\EMPTY.DMP\n"
      "C:\\KVL.COM C:\\NOPE\nECHO AFTER FAILURE\nC:\\SCRDUMP.COM C:\\NOPE.DMP\n"
      "C:\\KVL.COM C:\\PCB\n" +
      std::string(freedos ? "DIR A:\\" : "MEM") +
      "\nC:\\SCRDUMP.COM C:\\MEM.DMP\n"
      "cd \\\n");

  struct Case {
    const char* dump;
    const char* after;  // what ECHO wrote after the run
    int last_row;       // of the screen's own text
    void (*show)(Console&);
  };
  const Case cases[] = {
      {"RUN.DMP", "AFTER THE RUN", 10,
       [](Console& console) {
         show_banner_screen(console);
         for (const TypePass& pass : kPassTable)
           show_progress_message(console, pass.progress_message);
         show_completion_message(console);
       }},
      {"EMPTY.DMP", "AFTER USAGE", 10,
       [](Console& console) { show_usage_screen(console, kEmptyPathError); }},
      {"NOPE.DMP", "AFTER FAILURE", 10,
       [](Console& console) { show_failure_screen(console, "C:\\NOPE"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    ScreenModel model;
    c.show(model.console);
    const ScreenDump shown = session.dump(c.dump);
    ASSERT_TRUE(shown.valid);
    EXPECT_EQ(differences_in_rows(shown, model.console.screen(), 1, c.last_row), "");
    // The prompt after the run, the command line and what it wrote.
    const int prompt = shown.row_of(prompt_text + "ECHO " + c.after, true);
    const int echoed = shown.row_of(c.after, true);
    ASSERT_GT(prompt, c.last_row) << shown.text(prompt);
    ASSERT_GT(echoed, prompt);
    for (int row = c.last_row + 1; row <= 25; ++row) {
      EXPECT_EQ(shown.unreadable_cells(row), "") << "row " << row << ": " << shown.text(row);
    }
    EXPECT_EQ(shown.cell(echoed, 1).attribute, 0x07);
  }

  // MEM's report (the DIR) after a run, on rows the banner screen's clear
  // left.
  const ScreenDump mem = session.dump("MEM.DMP");
  ASSERT_TRUE(mem.valid);
  const int total = mem.row_of(freedos ? "bytes free" : "bytes total memory");
  ASSERT_GT(total, 10) << mem.text(11);
  for (int row = 11; row <= 25; ++row) {
    EXPECT_EQ(mem.unreadable_cells(row), "") << "row " << row << ": " << mem.text(row);
  }
}

}  // namespace
}  // namespace kvl
