// kvl's screens as a terminal shows them: the built program run in an
// 80x25 pseudo-terminal, every cell and colour read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/posix/terminfo.h"
#include "support/spawn.h"
#include "support/temp_dir.h"
#include "terminal/expected_screens.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

class KvlScreens : public ::testing::Test {
 protected:
  KvlScreens() {
    work_.mkdir("DATA");
    for (const char* name : {"NEWS.TXT", "A.ZIP", "PIC.GIF"})
      work_.write(std::string("DATA/") + name, "x");
  }

  // A command interpreter for COMSPEC: a shell script that runs `body` and
  // writes `listing` as DIRS.LST ($1 is "/C", $2 the listing command).
  std::string interpreter(const std::string& body, const std::string& listing) {
    work_.write("listing.txt", listing);
    work_.write_executable(
        "interp.sh", "#!/bin/sh\n" + body + "\ncat '" + (work_ / "listing.txt") + "' >DIRS.LST\n");
    fs::path script = work_ / "interp.sh";
    return "COMSPEC=" + script.string();
  }

  TerminalRun run_kvl(const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {},
                      const std::string& prompt = "", const std::string& keys = "") {
    TerminalRequest request;
    request.argv = started_through_;
    request.argv.push_back(KVL_BINARY);
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.environment = environment;
    request.directory = work_.path();
    request.rows = rows_;
    request.prompt = prompt;
    request.keys = keys;
    // Keys come as soon as the prompt shows, during the pause: the prompt
    // must have turned echo off already, so none of them may show.
    request.keys_delay = std::chrono::milliseconds(0);
    TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    // Whatever the screen, kvl leaves the terminal as a shell wants it.
    EXPECT_TRUE(run.screen.attributes_reset) << "attributes not reset at exit";
    EXPECT_TRUE(run.screen.cursor_visible) << "cursor hidden at exit";
    EXPECT_FALSE(run.screen.alternate_screen_used);
    // On fewer rows kvl's scroll region is the whole screen.
    if (rows_ == ScreenShot::kRows) {
      EXPECT_TRUE(run.screen.scroll_region_reset) << "scroll region left set";
    }
    return run;
  }

  TempDir work_;
  int rows_ = ScreenShot::kRows;              // of the terminal
  std::vector<std::string> started_through_;  // what kvl is started through, if anything
};

TEST_F(KvlScreens, WorkingRun) {
  // The wildcard path makes the invisible path check write over 30 rows:
  // none of it may show.
  for (int i = 0; i < 120; ++i) work_.write("DATA/F" + std::to_string(i) + ".DAT");
  for (const char* path : {"data", "data\\*.*"}) {
    SCOPED_TRACE(path);
    TerminalRun run = run_kvl({path});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
  }
}

TEST_F(KvlScreens, UsageScreens) {
  struct Case {
    std::vector<std::string> args;
    std::string error_line;
  };
  const Case cases[] = {
      {{}, " You must enter a valid drive and path."},
      {{"data\\"}, " You do not need to add the trailing backslash."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_line);
    TerminalRun run = run_kvl(c.args);
    EXPECT_EQ(run.exit_status, 2);
    ExpectedScreen expected = error_screen(kBlack, kBlack, "KVL Error --> ");
    expected.text(10, 14, c.error_line, kYellow, kBlack).cursor(11, 1);
    EXPECT_TRUE(ScreensMatch(run.screen, expected));
  }
}

TEST_F(KvlScreens, FailureScreenFromPathCheck) {
  struct Case {
    int length;  // of the target path
    int line_row, line_column, cursor_row;
  };
  const Case cases[] = {
      {29, 10, 14, 11},  // ends exactly in column 80
      {30, 11, 1, 12},   // no longer fits after the prefix
      {43, 11, 1, 13},   // wraps to row 12
  };
  for (const Case& c : cases) {
    std::string path = repeat("NOTHERE\\", 6).substr(0, c.length);
    SCOPED_TRACE(path);
    TerminalRun run = run_kvl({path});
    EXPECT_EQ(run.exit_status, 1);
    // Cleared in the invisible state: untouched cells are black on black.
    ExpectedScreen expected = error_screen(kBlack, kBlack, "KVL Error -->  ");
    expected
        .text(c.line_row, c.line_column, " " + path + "  :  Does not exist or is misspelled.",
              kYellow, kBlack)
        .cursor(c.cursor_row, 1);
    EXPECT_TRUE(ScreensMatch(run.screen, expected));
  }
}

const char kDataFailureLine[] = " DATA  :  Does not exist or is misspelled.";

TEST_F(KvlScreens, FailureScreenAfterBanner) {
  // An interpreter that can't be started: the failure screen is cleared in
  // light grey on black, the pair current after the banner.
  TerminalRun run = run_kvl({"data"}, {"COMSPEC=" + (work_ / "no-such-shell")});
  EXPECT_EQ(run.exit_status, 1);
  ExpectedScreen expected = error_screen(kGrey, kBlack, "KVL Error -->  ");
  expected.text(10, 14, kDataFailureLine, kYellow, kBlack).cursor(11, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

const char kListing[] = "NEWS     TXT      4096 05-17-94   9:03a\r\n";

TEST_F(KvlScreens, HandOverOutputStaysAboveProgress) {
  TerminalRun run =
      run_kvl({"data"}, {interpreter("printf 'child %s\\n' \"$1\" \"$2\"", kListing)});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected = working_screen(7);
  expected.text(5, 1, "child /C", kAnyColour, kAnyColour)
      .text(6, 1, "child DIR DATA >DIRS.LST", kAnyColour, kAnyColour);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

// An interpreter that leaves the cursor on row 25, and the screen it leaves:
// a line end first, so every message is printed on row 24 and scrolls rows 1
// to 24; row 25 keeps what the child wrote.
const char kOnRow25[] = "printf '\\033[25;1Hchild on row 25'";

ExpectedScreen hand_over_on_row_25_screen() {
  ExpectedScreen expected(kBlack, kBlack);  // the box scrolled away
  for (int row = 18; row <= 24; ++row) expected.blank_row(row, kGrey, kBlack);
  for (int i = 0; i < 5; ++i) expected.text(18 + i, 1, kProgress[i], kGrey, kBlack);
  expected.text(23, 1, kCompletion, kGrey, kBlack)
      .text(25, 1, "child on row 25", kAnyColour, kAnyColour)
      .cursor(24, 1);
  return expected;
}

TEST_F(KvlScreens, HandOverOnLastRowScrollsTextArea) {
  TerminalRun run = run_kvl({"data"}, {interpreter(kOnRow25, kListing)});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreensMatch(run.screen, hand_over_on_row_25_screen()));
}

TEST_F(KvlScreens, LastResortEndBelowFailureScreen) {
  // The ARJ pass buffers one path line, then finds only blanks: the failure
  // screen. Closing the list file, which takes no byte, then fails too.
  started_through_ = kFileSizeSignalIgnored;
  TerminalRun run = run_kvl({"data"}, {interpreter(kListFileTakesNoByte, "A        ARJ\r\n   ")},
                            "Hit any key to return to system", "k");
  EXPECT_EQ(run.exit_status, 1);
  std::string message = run.screen.row_text(12);
  EXPECT_TRUE(
      std::regex_match(message, std::regex("Disk full in line 400 of module "
                                           "KVL      at address [0-9A-F]{4}:[0-9A-F]{4} *")))
      << message;
  ExpectedScreen expected = error_screen(kGrey, kBlack, "KVL Error -->  ");
  expected.text(10, 14, kDataFailureLine, kYellow, kBlack)
      .text(12, 1, message.substr(0, message.find_last_not_of(" ") + 1), kAnyColour, kAnyColour)
      .text(14, 1, "Hit any key to return to system", kAnyColour, kAnyColour)
      .cursor(15, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

// An 80x24 terminal, the least that takes the screen, gets it drawn, row 24
// included: an interpreter that leaves the cursor there has every message
// printed on row 24 and scrolled up.
TEST_F(KvlScreens, TerminalOf24RowsIsDrawnDownToRow24) {
  rows_ = 24;
  TerminalRun run = run_kvl({"data"});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen working = working_screen(5);
  working.blank_row(25, kAnyColour, kAnyColour);  // no such row
  EXPECT_TRUE(ScreensMatch(run.screen, working));

  run = run_kvl({"data"}, {interpreter("printf '\\033[24;1H'", kListing)});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen handed_over(kBlack, kBlack);  // the box scrolled away
  for (int row = 19; row <= 24; ++row) handed_over.blank_row(row, kGrey, kBlack);
  for (int i = 0; i < 5; ++i) handed_over.text(18 + i, 1, kProgress[i], kGrey, kBlack);
  handed_over.text(23, 1, kCompletion, kGrey, kBlack)
      .blank_row(25, kAnyColour, kAnyColour)
      .cursor(24, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, handed_over));
}

// One table for every terminal type: the working run, a usage screen and
// the failure screen, cell by cell, and where kvl draws, a hand-over that
// leaves the cursor on row 25 (where the terminal tells the cursor, every
// message then scrolls rows 1 to 24). Colours where the terminal has
// them (bright as bold below 16 colours); on one without, the texts in their
// cells; plain lines where it can't place the cursor. ansi, cons25, cygwin
// and mach have no scroll region.
TEST_F(KvlScreens, EveryTerminalType) {
  enum class Shows { Colours, Texts, Lines };
  const struct {
    const char* term;
    Shows shows;
    bool asks_cursor = true;  // u7: printing goes on where the child left the cursor
  } terminals[] = {
      {"xterm", Shows::Colours},         {"xterm-256color", Shows::Colours},
      {"vt100", Shows::Texts},           {"vt102", Shows::Texts},
      {"vt220", Shows::Texts},           {"linux", Shows::Colours},
      {"screen", Shows::Colours},        {"screen-256color", Shows::Colours},
      {"tmux-256color", Shows::Colours}, {"rxvt-unicode", Shows::Colours},
      {"putty", Shows::Colours},         {"konsole", Shows::Colours},
      {"st-256color", Shows::Colours},   {"ansi", Shows::Colours},
      {"cons25", Shows::Colours, false}, {"cygwin", Shows::Colours},
      {"mach", Shows::Texts, false},     {"dumb", Shows::Lines},
  };
  const std::string usage_error = " You must enter a valid drive and path.";
  const std::string failure_line = " NOSUCH  :  Does not exist or is misspelled.";
  auto plain_lines = [](const std::vector<std::string>& lines) {
    ExpectedScreen screen(kAnyColour, kAnyColour);
    int row = 1;
    for (const std::string& line : lines) screen.text(row++, 1, line, kAnyColour, kAnyColour);
    return screen.cursor(row, 1);
  };
  const std::vector<std::string> banner_lines = {kBoxTop, kBoxMiddle, kBoxBottom, ""};
  const std::vector<std::string> usage_lines = {"Syntax:  KVL [drive/path]", "",
                                                "        Eg:  KVL C:\\PCB\\PCBUTIL", "", ""};
  auto lines_of = [&](std::vector<std::string> tail, bool usage) {
    std::vector<std::string> lines = banner_lines;
    if (usage) lines.insert(lines.end(), usage_lines.begin(), usage_lines.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    return plain_lines(lines);
  };

  // Entries of ncurses-term rather than ncurses-base: scripts/setup.sh
  // installs it, and without it they are left out.
  const std::set<std::string> optional = {"putty", "konsole", "st-256color"};

  for (const auto& t : terminals) {
    SCOPED_TRACE(t.term);
    const std::string term = std::string("TERM=") + t.term;
    if (optional.count(t.term) && !Terminfo::load(t.term)) {
      std::cout << "no terminfo entry for " << t.term << ": left out\n";
      continue;
    }

    ExpectedScreen working = working_screen(5);
    ExpectedScreen usage = error_screen(kBlack, kBlack, "KVL Error --> ");
    usage.text(10, 14, usage_error, kYellow, kBlack).cursor(11, 1);
    ExpectedScreen failure = error_screen(kBlack, kBlack, "KVL Error -->  ");
    failure.text(10, 14, failure_line, kYellow, kBlack).cursor(11, 1);
    if (t.shows == Shows::Texts) {
      working.colours_unchecked();
      usage.colours_unchecked();
      failure.colours_unchecked();
    } else if (t.shows == Shows::Lines) {
      std::vector<std::string> progress(std::begin(kProgress), std::end(kProgress));
      progress.push_back(kCompletion);
      working = lines_of(progress, false);
      usage = lines_of({"KVL Error --> ", usage_error}, true);
      failure = lines_of({"KVL Error -->  ", failure_line}, true);
    }

    TerminalRun run = run_kvl({"data"}, {term});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(ScreensMatch(run.screen, working)) << "working run";
    run = run_kvl({}, {term});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(ScreensMatch(run.screen, usage)) << "usage screen";
    run = run_kvl({"NOSUCH"}, {term});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(ScreensMatch(run.screen, failure)) << "failure screen";
    if (t.shows == Shows::Lines) continue;
    ExpectedScreen handed_over = hand_over_on_row_25_screen();
    if (!t.asks_cursor) {
      handed_over = working_screen(5);
      handed_over.text(25, 1, "child on row 25", kAnyColour, kAnyColour);
    }
    if (t.shows == Shows::Texts) handed_over.colours_unchecked();
    run = run_kvl({"data"}, {term, interpreter(kOnRow25, kListing)});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(ScreensMatch(run.screen, handed_over)) << "hand-over leaving row 25";
  }
}

}  // namespace
}  // namespace kvl

namespace kvl {
namespace {

TEST_F(KvlScreens, CharacterSetWithoutBoxCharactersGetsAscii) {
  TerminalRun run = run_kvl({"data"}, {"LANG=C", "LC_ALL=C"});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected = working_screen(5);
  expected.text(1, 1, "+" + std::string(78, '-') + "+", kYellow, kBlue)
      .text(2, 1, "|" + std::string(16, ' ') + "KVL 1.2" + std::string(55, ' ') + "|", kYellow,
            kBlue)
      .text(3, 1, "+" + std::string(78, '-') + "+", kYellow, kBlue);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

TEST_F(KvlScreens, DumbTerminalGetsPlainLines) {
  // No cursor addressing: the texts as lines, in the terminal's own colours,
  // and nothing of the hidden path check.
  TerminalRun run = run_kvl({"data"}, {"TERM=dumb"});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected(kAnyColour, kAnyColour);
  expected.text(1, 1, kBoxTop, kAnyColour, kAnyColour)
      .text(2, 1, kBoxMiddle, kAnyColour, kAnyColour)
      .text(3, 1, kBoxBottom, kAnyColour, kAnyColour);
  for (int i = 0; i < 5; ++i) expected.text(5 + i, 1, kProgress[i], kAnyColour, kAnyColour);
  expected.text(10, 1, kCompletion, kAnyColour, kAnyColour).cursor(11, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

}  // namespace
}  // namespace kvl
