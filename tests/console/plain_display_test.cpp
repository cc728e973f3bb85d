// Plain lines: redirected standard output, and terminals that can't be
// addressed.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "support/expected_text.h"
#include "support/fake_system.h"

namespace kvl {
namespace {

const std::string kScreenHead = banner() + usage_lines();

// Clear, the invisible state and a path check's lines and cells, as a run
// begins.
void begin_run(Console& console) {
  console.clear();
  enter_invisible_state(console);
  console.print_line("C:\\PCB");
  console.write(".       .   <DIR> ");
  console.write("..      ..  <DIR> ");
  console.line_end();
}

TEST(PlainDisplayTest, RedirectedOutputGetsEveryLineAsCp437BytesWithCrLf) {
  FakeSystem system;
  Console console = Console::for_standard_output(system);
  begin_run(console);
  show_usage_screen(console, kEmptyPathError);
  console.finish();
  EXPECT_EQ(system.output, "C:\\PCB\r\n.       .   <DIR> ..      ..  <DIR> \r\n" + kScreenHead +
                               "KVL Error --> \r\n You must enter a valid drive and path.\r\n");
}

TEST(PlainDisplayTest, RedirectedFailureLineIsOneLineWhateverItsLength) {
  FakeSystem system;
  Console console = Console::for_standard_output(system);
  const std::string path = "C:\\" + std::string(60, 'X') + "\x01\x1B";
  show_failure_screen(console, path);
  EXPECT_EQ(system.output, kScreenHead + "KVL Error -->  \r\n " + path +
                               "  :  Does not exist or is misspelled.\r\n");
}

TEST(PlainDisplayTest, RedirectedProgressAndCompletion) {
  FakeSystem system;
  Console console = Console::for_standard_output(system);
  console.release_for_child();
  console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
  show_progress_message(console, "Now Processing ARJ Archives.");
  show_completion_message(console);
  EXPECT_EQ(system.output,
            "Now Processing ARJ Archives.\r\nDone processing, file saved as --> DIRS.KVL\r\n");
  EXPECT_EQ(console.reset_sequence(), "");
}

// A terminal that can't place the cursor shows plain lines too, but as
// glyphs, and without the invisible state.
#ifndef _WIN32
// Which terminals get glyph lines is the terminal back end's choice, by
// TERM and the locale; on Windows the console window's size decides.
TEST(PlainDisplayTest, UnaddressableTerminalsGetGlyphLines) {
  struct Case {
    const char* term;
    const char* lang;
    std::optional<TerminalSize> size;
    std::string top;
  };
  const std::string utf8_top = "\u250C" + [] {
    std::string line;
    for (int i = 0; i < 78; ++i) line += "\u2500";
    return line;
  }() + "\u2510";
  const std::string ascii_top = "+" + std::string(78, '-') + "+";
  const std::vector<Case> cases = {
      {"TERM=dumb", "LANG=C.UTF-8", TerminalSize{}, utf8_top},
      {"TERM=dumb", "LANG=C", TerminalSize{}, ascii_top},
      {"TERM=no-such-terminal-type", "LC_ALL=C.UTF-8", TerminalSize{}, utf8_top},
      {"HOME=/root", "LANG=C.UTF-8", TerminalSize{}, utf8_top},  // no TERM
      // Column 80 wraps at once, and the bottom-right cell, on row 24, can
      // be neither inserted nor left out.
      {"TERM=pcansi", "LANG=C.UTF-8", TerminalSize{24, 80}, utf8_top},
      {"TERM=xterm-256color", "LANG=C.UTF-8", TerminalSize{25, 79}, utf8_top},
      {"TERM=xterm-256color", "LANG=C.UTF-8", TerminalSize{23, 80}, utf8_top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.lang);
    FakeSystem system;
    system.stdout_terminal = true;
    system.env = {c.term, c.lang};
    system.terminal = c.size;
    Console console = Console::for_standard_output(system);
    begin_run(console);
    EXPECT_EQ(system.output, "");  // the invisible state stays unseen
    show_failure_screen(console, "C:\\A\x1B[2J\x07");
    EXPECT_EQ(system.output.substr(0, c.top.size() + 2), c.top + "\r\n");
    EXPECT_EQ(system.output.find('\x1B'), std::string::npos);
    EXPECT_EQ(system.output.find('\x07'), std::string::npos);
    EXPECT_NE(system.output.find("C:\\A"), std::string::npos);
  }
}
#endif

}  // namespace
}  // namespace kvl
