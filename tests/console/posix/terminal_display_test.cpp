// The console on a terminal: the bytes sent for each operation, checked
// against xterm's terminfo entry (and others where they differ).

#include "console/posix/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

#include "console/console.h"
#include "console/posix/terminal_capabilities.h"
#include "console/posix/terminfo.h"
#include "console/screens.h"
#include "platform/posix/descriptor.h"
#include "support/fake_system.h"
#include "support/pseudo_terminal.h"

namespace kvl {
namespace {

const std::string kScrollRegionText = "\x1B[1;24r";
const std::string kScrollRegionReset = "\x1B[1;25r";
const std::string kShowCursor = "\x1B[?12l\x1B[?25h";
const std::string kHideCursor = "\x1B[?25l";
const std::string kResetAttributes = "\x1B(B\x1B[m";
const std::string kResetColours = "\x1B[39;49m";

std::string at(int row, int column) {
  return "\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string repeat_glyph(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// Bytes as readable text, for failure messages.
std::string escaped(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "\\E";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  Console console_for(const char* term, const char* lang = "LANG=C.UTF-8") {
    system.stdout_terminal = true;
    system.env = {"HOME=/root", term, lang};
    return Console::for_standard_output(system);
  }
  // What was sent since the last call.
  std::string sent() {
    std::string bytes = system.output.substr(seen_);
    seen_ = system.output.size();
    return bytes;
  }

  FakeSystem system;

 private:
  std::size_t seen_ = 0;
};

TEST_F(TerminalDisplayTest, ClearSetsTheTextAreaAndPaintsInThePair) {
  Console console = console_for("TERM=xterm-256color");
  console.clear();
  const std::string bytes = sent();
  EXPECT_EQ(bytes.find(kScrollRegionText), 0u);
  EXPECT_NE(bytes.find(kHideCursor), std::string::npos);
  // Light grey on black, then the terminal's clear (bce: no painting).
  EXPECT_NE(bytes.find("\x1B[37m\x1B[40m\x1B[H\x1B[2J"), std::string::npos);
  EXPECT_LT(bytes.size(), 100u);
  EXPECT_EQ(bytes.find("\x1B[?1049h"), std::string::npos);  // no alternate screen
}

TEST_F(TerminalDisplayTest, WithoutBackColourEraseClearedCellsArePainted) {
  // Painted once something shows on them: the run's first clear, which the
  // next screen's clear replaces unseen, costs no painting.
  Console console = console_for("TERM=screen");
  console.clear();
  console.set_colour(0, 0);
  console.clear();
  console.set_colour(7, 0);
  console.print_line("seen");
  const std::string bytes = sent();
  EXPECT_EQ(count(bytes, "\x1B[H\x1B[J"), 2u) << escaped(bytes);
  EXPECT_NE(bytes.find("\x1B[30m\x1B[40m\x1B[H\x1B[J" + std::string(80, ' ') + at(2, 1)),
            std::string::npos);
  EXPECT_EQ(bytes.find("\x1B[37m\x1B[40m "), std::string::npos);  // the first clear's pair
  EXPECT_EQ(count(bytes, " "), 25u * 80u);
  EXPECT_NE(bytes.find(at(25, 1)), std::string::npos);
  EXPECT_NE(bytes.find(at(1, 1) + "\x1B[m\x0F\x1B[37m\x1B[40mseen"), std::string::npos)
      << escaped(bytes);
}

TEST_F(TerminalDisplayTest, PcColoursMapToAnsiWithBrightAsBoldBelowSixteenColours) {
  struct Case {
    const char* term;
    std::string banner;  // 14 on 1
    std::string prefix;  // 10 on 0
  };
  const Case cases[] = {
      {"TERM=xterm-256color", "\x1B[93m\x1B[44m", "\x1B[92m\x1B[40m"},
      {"TERM=xterm", "\x1B[1m\x1B[33m\x1B[44m", "\x1B[1m\x1B[32m\x1B[40m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    FakeSystem fresh;
    system = fresh;
    Console console = console_for(c.term);
    show_usage_screen(console, kEmptyPathError);
    const std::string bytes = system.output;
    // The whole row in one run, without moves.
    EXPECT_NE(bytes.find("\x1B[H\x1B[2J" + kResetAttributes + c.banner + "\u250C\u2500\u2500"),
              std::string::npos)
        << escaped(bytes);
    EXPECT_NE(bytes.find(c.prefix + "KVL Error --> "), std::string::npos);
    EXPECT_NE(bytes.find(at(10, 14)), std::string::npos);
  }
}

TEST_F(TerminalDisplayTest, WrapsAndLineEndsAreAddressedNotLeftToTheTerminal) {
  Console console = console_for("TERM=xterm-256color");
  console.clear();
  console.place_cursor(5, 1);
  sent();
  console.print_line(std::string(80, 'a') + "b");
  const std::string bytes = sent();
  EXPECT_NE(bytes.find(at(5, 1) + std::string(80, 'a') + at(6, 1) + "b"), std::string::npos);
  EXPECT_EQ(bytes.find("\r"), std::string::npos);
  EXPECT_EQ(bytes.find("\n"), std::string::npos);
}

TEST_F(TerminalDisplayTest, ScrollingUsesTheRegionAndFillsRow24InThePair) {
  Console console = console_for("TERM=xterm-256color");
  console.clear();
  console.place_cursor(24, 1);
  console.set_colour(14, 1);
  sent();
  console.print_line("last");
  const std::string bytes = sent();
  // The line end at row 24: index at the bottom of rows 1 to 24, then the
  // new row erased in yellow on blue.
  EXPECT_NE(bytes.find("last" + at(24, 1) + "\n" + at(24, 1) + "\x1B[K"), std::string::npos)
      << escaped(bytes);
  EXPECT_EQ(bytes.find(at(25, 1)), std::string::npos);
  EXPECT_EQ(console.screen().row(), 24);
}

TEST_F(TerminalDisplayTest, InvisibleStateSendsNothing) {
  Console console = console_for("TERM=xterm-256color");
  console.clear();
  enter_invisible_state(console);
  sent();
  for (int i = 0; i < 30; ++i) console.print_line("SECRET " + std::to_string(i));
  console.write("SECRET CELL");
  console.line_end();
  EXPECT_EQ(sent(), "");

  show_banner_screen(console);
  console.finish();
  EXPECT_EQ(system.output.find("SECRET"), std::string::npos);
}

TEST_F(TerminalDisplayTest, HiddenScrollsAreCaughtUpBeforeVisibleText) {
  Console console = console_for("TERM=xterm-256color");
  console.clear();
  console.print_line("seen");
  enter_invisible_state(console);
  for (int i = 0; i < 30; ++i) console.print_line("SECRET");
  console.set_colour(7, 0);
  sent();
  console.print_line("after");
  const std::string bytes = sent();
  // The model scrolled "seen" away; the terminal gets the whole model
  // again, hidden cells as blanks.
  EXPECT_NE(bytes.find("after"), std::string::npos);
  EXPECT_EQ(bytes.find("seen"), std::string::npos);
  EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
  EXPECT_GE(count(bytes, " "), 23u * 80u);
}

TEST_F(TerminalDisplayTest, ControlBytesOfATargetPathReachTheTerminalAsGlyphs) {
  for (const char* lang : {"LANG=C.UTF-8", "LANG=C"}) {
    SCOPED_TRACE(lang);
    FakeSystem fresh;
    system = fresh;
    Console console = console_for("TERM=xterm-256color", lang);
    console.clear();
    enter_invisible_state(console);
    const std::string path = "C:\\\x1B]0;OWNED\x07\x1B[31mRED\r\n\x08\x7F";
    console.print_line(path);
    show_failure_screen(console, path);
    console.finish();
    const std::string bytes = system.output;
    EXPECT_EQ(bytes.find("\x1B]"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1B[31mRED"), std::string::npos);
    for (char c : {'\x07', '\r', '\x08', '\x7F'}) EXPECT_EQ(bytes.find(c), std::string::npos);
    EXPECT_EQ(bytes.find("\n"), std::string::npos);
    if (std::string(lang) == "LANG=C.UTF-8") {
      EXPECT_NE(bytes.find("\u2190"), std::string::npos);  // 1Bh
      EXPECT_NE(bytes.find("\u2022"), std::string::npos);  // 07h
      EXPECT_NE(bytes.find("\u2302"), std::string::npos);  // 7Fh
    } else {
      EXPECT_NE(bytes.find("+-----"), std::string::npos);
      EXPECT_NE(bytes.find("C:\\?"), std::string::npos);
      for (char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    }
  }
}

TEST_F(TerminalDisplayTest, HandOverShowsTheCursorAndResetsTheRegion) {
  Console console = console_for("TERM=xterm-256color");
  show_banner_screen(console);
  sent();
  console.release_for_child();
  EXPECT_EQ(sent(), kScrollRegionReset + kResetAttributes + kResetColours + at(5, 1) + kShowCursor);

  // The child left the cursor on row 7: printing goes on there, in the
  // terminal state set again.
  system.cursor_answer = CursorPosition{7, 1};
  console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
  EXPECT_EQ(system.cursor_request, "\x1B[6n");  // the terminal's own u7
  EXPECT_EQ(console.screen().row(), 7);
  show_progress_message(console, "Now Processing ARJ Archives.");
  EXPECT_EQ(sent(), kScrollRegionText + kHideCursor + at(7, 1) + kResetAttributes +
                        "\x1B[37m\x1B[40mNow Processing ARJ Archives." + at(8, 1));
}

TEST_F(TerminalDisplayTest, AChildLeavingTheCursorOnRow25GetsALineEnd) {
  Console console = console_for("TERM=xterm-256color");
  show_banner_screen(console);
  console.release_for_child();
  system.cursor_answer = CursorPosition{25, 30};
  sent();
  console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
  EXPECT_EQ(console.screen().row(), 24);
  EXPECT_EQ(console.screen().column(), 1);
  EXPECT_EQ(console.screen().cell(1, 1).character, 0xB3);  // scrolled
  const std::string bytes = sent();
  EXPECT_EQ(bytes.find(kScrollRegionText), 0u);
  EXPECT_NE(bytes.find(at(24, 1) + kResetAttributes + "\x1B[37m\x1B[40m\n" + at(24, 1) + "\x1B[K"),
            std::string::npos)
      << escaped(bytes);
}

// Without a scroll region (cons25: rows deleted and inserted, the new row
// erased) the pair is set before the rows move: the child left the
// terminal in colours of its own, which the erase would fill row 24 with.
TEST_F(TerminalDisplayTest, AfterAChildTheScrolledInRowIsErasedInThePair) {
  if (!Terminfo::load("cons25")) GTEST_SKIP() << "no terminfo entry for cons25";
  Console console = console_for("TERM=cons25");
  show_banner_screen(console);
  console.release_for_child();
  system.cursor_answer = CursorPosition{25, 30};
  sent();
  console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
  const std::string bytes = sent();
  EXPECT_EQ(bytes,
            at(1, 1) + "\x1B[m\x1B[37m\x1B[40m\x1B[M" + at(24, 1) + "\x1B[L" + at(24, 1) + "\x1B[K")
      << escaped(bytes);
}

TEST_F(TerminalDisplayTest, WithoutAnAnswerTheModelsCursorStays) {
  Console console = console_for("TERM=xterm-256color");
  show_banner_screen(console);
  console.release_for_child();
  console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
  EXPECT_EQ(console.screen().row(), 5);
  EXPECT_EQ(console.screen().column(), 1);
}

// Stopped (Ctrl-Z) while the child ran, or while kvl asked where it left
// the cursor, and continued: the cursor the shell left says nothing of the
// child's, so printing goes on at the model's cursor.
TEST_F(TerminalDisplayTest, AfterAStopTheModelsCursorStays) {
  struct StoppedSystem : FakeSystem {
    unsigned long continued = 0;
    bool stop_during_query = false;
    unsigned long times_continued() override { return continued; }
    std::optional<CursorPosition> query_cursor_position(std::string_view request) override {
      if (stop_during_query) ++continued;
      return FakeSystem::query_cursor_position(request);
    }
  };
  for (bool during_query : {false, true}) {
    SCOPED_TRACE(during_query ? "stopped during the question" : "stopped while the child ran");
    StoppedSystem stopped;
    stopped.stdout_terminal = true;
    stopped.env = {"HOME=/root", "TERM=xterm-256color", "LANG=C.UTF-8"};
    stopped.cursor_answer = CursorPosition{12, 1};
    stopped.stop_during_query = during_query;
    Console console = Console::for_standard_output(stopped);
    show_banner_screen(console);
    console.release_for_child();
    if (!during_query) ++stopped.continued;
    console.resume_after_child(Console::ChildOutput::MaybeOnTerminal);
    EXPECT_EQ(console.screen().row(), 5);
    EXPECT_EQ(stopped.cursor_queries, during_query ? 1 : 0);
  }
}

TEST_F(TerminalDisplayTest, FinishResetsAndShowsTheCursorWithoutTouchingCells) {
  Console console = console_for("TERM=xterm-256color");
  show_usage_screen(console, kTrailingBackslashError);
  sent();
  console.finish();
  EXPECT_EQ(sent(),
            kScrollRegionReset + kResetAttributes + kResetColours + at(11, 1) + kShowCursor);
  console.finish();
  EXPECT_EQ(sent(), "");
}

// A terminal 80 columns wide that wraps as soon as column 80 is written
// (no newline glitch) would scroll at row 24: autowrap goes off meanwhile.
TEST_F(TerminalDisplayTest, AutowrapIsOffWhereColumn80WouldWrapAtOnce) {
  std::optional<TerminalCapabilities> caps = load_terminal_capabilities("xterm-256color", 25);
  ASSERT_TRUE(caps);
  EXPECT_TRUE(terminal_can_show_screen(*caps, 25, 80));
  EXPECT_FALSE(terminal_can_show_screen(*caps, 25, 79));
  caps->eat_newline_glitch = false;

  Console console(system, make_terminal_display(system, *caps, 25, 80, true));
  console.clear();
  EXPECT_NE(sent().find("\x1B[?7l"), std::string::npos);
  EXPECT_NE(console.reset_sequence().find("\x1B[?7h"), std::string::npos);
  console.finish();
  EXPECT_NE(sent().find("\x1B[?7h"), std::string::npos);

  // Where autowrap can't be turned off only a wider terminal will do.
  caps->autowrap_off.clear();
  EXPECT_FALSE(terminal_can_show_screen(*caps, 25, 80));
  EXPECT_TRUE(terminal_can_show_screen(*caps, 25, 81));

  Console glitch(system, make_terminal_display(system, *load_terminal_capabilities("xterm", 25), 25,
                                               80, true));
  glitch.clear();
  EXPECT_EQ(sent().find("\x1B[?7l"), std::string::npos);
}

// ansi (the ANSI.SYS kind) can place the cursor but not scroll rows 1 to 24
// alone, and wraps at once at column 80.
TEST_F(TerminalDisplayTest, WithoutAScrollRegionRowsAreDeletedAndInsertedOrRepainted) {
  std::optional<TerminalCapabilities> caps = load_terminal_capabilities("ansi", 25);
  ASSERT_TRUE(caps);
  auto scroll_at_row_24 = [&](const TerminalCapabilities& with) {
    Console console(system, make_terminal_display(system, with, 25, 80, true));
    console.clear();
    console.print_line("first");
    console.place_cursor(24, 1);
    sent();
    console.print_line("last");
    return sent();
  };

  // Row 1 deleted, a row inserted above row 25 and painted in the pair.
  std::string bytes = scroll_at_row_24(*caps);
  EXPECT_EQ(bytes, at(24, 1) + "last" + at(1, 1) + "\x1B[M" + at(24, 1) + "\x1B[L" + at(24, 1) +
                       std::string(80, ' ') + at(24, 1))
      << escaped(bytes);

  // Without those either, no line feed: rows 1 to 24 repainted as the model
  // has them, row 25 left alone.
  caps->delete_line.clear();
  bytes = scroll_at_row_24(*caps);
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << escaped(bytes);
  EXPECT_EQ(bytes.find(at(25, 1)), std::string::npos);
  EXPECT_EQ(bytes.find("first"), std::string::npos);  // scrolled away
  EXPECT_NE(bytes.find(at(23, 1) + "last"), std::string::npos) << escaped(bytes);
  EXPECT_EQ(count(bytes, " "), 24u * 80u - 4u);
  EXPECT_EQ(bytes.substr(bytes.size() - at(24, 1).size()), at(24, 1));

  // Nothing to reset but the attributes and the cursor.
  Console console = console_for("TERM=ansi");
  EXPECT_EQ(console.reset_sequence(), "\x1B[0;10m\x1B[39;49m");
  console.clear();
  console.print_line("x");
  sent();
  console.finish();
  EXPECT_EQ(sent(), "\x1B[0;10m\x1B[39;49m" + at(2, 1));
}

// vt131 can set a scroll region (csr) but has no index (ind) to scroll it
// with: it gets no region, and rows 1 to 24 are painted again instead.
TEST_F(TerminalDisplayTest, AScrollRegionWithoutIndexIsNotUsed) {
  if (!Terminfo::load("vt131")) GTEST_SKIP() << "no terminfo entry for vt131";
  Console console = console_for("TERM=vt131");
  console.clear();
  console.print_line("first");
  console.place_cursor(24, 1);
  console.print_line("last");
  console.finish();
  std::string bytes = system.output;
  std::erase(bytes, '\0');  // vt131's padding
  EXPECT_FALSE(std::regex_search(bytes, std::regex("\x1B\\[[0-9]+;[0-9]+r"))) << escaped(bytes);
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << escaped(bytes);
  EXPECT_EQ(count(bytes, "first"), 1u);  // scrolled away
  EXPECT_NE(bytes.find(at(23, 1) + "last"), std::string::npos) << escaped(bytes);
}

TEST_F(TerminalDisplayTest, TheBottomRightCellIsInsertedNotWritten) {
  // Writing it would scroll the terminal: it goes into column 79 and is
  // pushed on by a blank inserted before it.
  Console console = console_for("TERM=ansi");
  console.set_colour(14, 1);
  console.clear();
  console.print_line("x");  // the cleared cells painted (no background-colour erase)
  const std::string bytes = sent();
  EXPECT_EQ(bytes.find(at(25, 80)), std::string::npos) << escaped(bytes);
  EXPECT_NE(bytes.find(at(25, 79) + " " + at(25, 79) + "\x1B[1@ "), std::string::npos)
      << escaped(bytes);

  const struct {
    const char* term;
    int lines;
    bool drawn;
  } cases[] = {
      {"ansi", 24, true},     // inserts
      {"pcansi", 25, true},   // can't insert: its bottom-right cell is on row 25, unwritten
      {"pcansi", 24, false},  // ... or row 24, which holds text
      {"pcansi", 26, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.lines));
    std::optional<TerminalCapabilities> caps = load_terminal_capabilities(c.term, c.lines);
    ASSERT_TRUE(caps);
    EXPECT_EQ(terminal_can_show_screen(*caps, c.lines, 80), c.drawn);
    EXPECT_TRUE(terminal_can_show_screen(*caps, c.lines, 81));
  }
}

TEST_F(TerminalDisplayTest, ResetSequenceKeepsTheCursorWhereItIs) {
  Console console = console_for("TERM=xterm-256color");
  EXPECT_EQ(console.reset_sequence(),
            "\x1B"
            "7" +
                kScrollRegionReset +
                "\x1B"
                "8" +
                kResetAttributes + kResetColours + kShowCursor);
  system.terminal = TerminalSize{50, 132};
  Console tall = Console::for_standard_output(system);
  EXPECT_NE(tall.reset_sequence().find("\x1B[1;50r"), std::string::npos);
}

}  // namespace
}  // namespace kvl

namespace kvl {
namespace {

// The screens of a working run with the default interpreter, as the run
// sequence shows them.
void working_run(Console& console) {
  console.clear();
  enter_invisible_state(console);
  console.print_line("C:\\PCB");
  show_banner_screen(console);
  console.release_for_child();
  console.resume_after_child(Console::ChildOutput::NotOnTerminal);
  for (const char* message :
       {"Now Processing ARJ Archives.", "Now Processing LHA Archives.",
        "Now Processing ZIP Archives.", "Now Processing GIF Files.", "Now Processing TXT Files."}) {
    show_progress_message(console, message);
  }
  show_completion_message(console);
  console.finish();
}

// Standard output on a pseudo-terminal while it lives: terminfo takes the
// output speed, which decides how much padding is sent, from standard
// output as an entry loads. Off a terminal it sends none.
class OutputOnATerminal {
 public:
  OutputOnATerminal() : saved_(::dup(STDOUT_FILENO)) {
    Descriptor terminal(::open(::ptsname(pty_.master()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    on_terminal_ = terminal.valid() && ::dup2(terminal.get(), STDOUT_FILENO) == STDOUT_FILENO;
  }
  ~OutputOnATerminal() { ::dup2(saved_.get(), STDOUT_FILENO); }
  OutputOnATerminal(const OutputOnATerminal&) = delete;
  OutputOnATerminal& operator=(const OutputOnATerminal&) = delete;

  bool on_terminal() const { return on_terminal_; }

 private:
  PseudoTerminal pty_;
  Descriptor saved_;
  bool on_terminal_ = false;
};

// apple-80 pads its clear by the line ("$<10*/>", padding it needs even
// with flow control): for every line the clear affects, not for one.
TEST_F(TerminalDisplayTest, PaddingByTheLineIsSentForEveryLineAffected) {
  std::unique_ptr<Terminfo> info;
  std::optional<Console> console;
  {
    OutputOnATerminal output;
    ASSERT_TRUE(output.on_terminal());
    info = Terminfo::load("apple-80");
    if (!info) GTEST_SKIP() << "no terminfo entry for apple-80";
    console.emplace(console_for("TERM=apple-80"));
  }
  std::string one_line;
  info->put(info->string("clear"), one_line, 1);
  ASSERT_EQ(one_line.find('\f'), 0u);
  ASSERT_GT(one_line.size(), 1u) << "no padding at this output speed";
  console->clear();
  const std::string bytes = system.output;
  const std::size_t clear = bytes.find('\f');
  ASSERT_NE(clear, std::string::npos) << escaped(bytes);
  const std::size_t pads =
      std::min(bytes.find_first_not_of('\0', clear + 1), bytes.size()) - (clear + 1);
  EXPECT_GE(pads, 25 * (one_line.size() - 1));
}

// A capability of one line padded by the line (z100's cup, "$<1*/>") is
// padded for that one line: once, not for every row of the screen.
TEST_F(TerminalDisplayTest, PaddingByTheLineOfAOneLineCapabilityIsSentOnce) {
  std::unique_ptr<Terminfo> info;
  std::optional<Console> console;
  {
    OutputOnATerminal output;
    ASSERT_TRUE(output.on_terminal());
    info = Terminfo::load("z100");
    if (!info) GTEST_SKIP() << "no terminfo entry for z100";
    console.emplace(console_for("TERM=z100"));
  }
  // Row 5, column 1: ESC Y, then each plus a blank.
  const std::string move = "\x1BY$ ";
  std::string one_move;
  info->put(info->format(info->string("cup"), 4, 0), one_move, 1);
  ASSERT_EQ(one_move.find(move), 0u) << escaped(one_move);
  ASSERT_GT(one_move.size(), move.size()) << "no padding at this output speed";
  console->clear();
  sent();
  console->place_cursor(5, 1);
  console->print_line("x");
  const std::string bytes = sent();
  const std::size_t at = bytes.find(move);
  ASSERT_NE(at, std::string::npos) << escaped(bytes);
  EXPECT_EQ(bytes.substr(at, one_move.size() + 1), one_move + "x") << escaped(bytes);
}

TEST_F(TerminalDisplayTest, CapabilitiesAreSentWithTheirPaddingDoneAndRowsInOneRun) {
  // vt100's cup, clear and sgr0 carry padding ("$<5>"); with flow control
  // (xon) tputs sends none of it.
  const struct {
    const char* term;
    std::size_t most_bytes;
  } cases[] = {
      {"TERM=xterm-256color", 1200}, {"TERM=vt100", 1000},  {"TERM=vt220", 1000},
      {"TERM=linux", 1100},          {"TERM=screen", 3300}, {"TERM=rxvt-unicode", 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    FakeSystem fresh;
    system = fresh;
    Console console = console_for(c.term);
    working_run(console);
    const std::string& bytes = system.output;
    EXPECT_EQ(bytes.find("$<"), std::string::npos) << escaped(bytes);
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << escaped(bytes);
    EXPECT_LE(bytes.size(), c.most_bytes) << escaped(bytes);
    // The box's rows each take one move at most.
    EXPECT_NE(bytes.find("\u250C" + repeat_glyph("\u2500", 78) + "\u2510"), std::string::npos);
  }
}

}  // namespace
}  // namespace kvl
