// kvl.exe's screens under wine, as a terminal shows them: wine turns the
// Win32 console calls into the terminal's own sequences, and the harness
// reads every cell and colour back. Run by the Windows build's tests, which
// name the programs in KVL_WINE_RUN (its wine wrapper), KVL_WINDOWS_KVL,
// KVL_WINDOWS_LAUNCHER and KVL_WINDOWS_LISTER (tests/e2e/windows).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "support/temp_dir.h"
#include "terminal/expected_screens.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

// A host path as wine names it: "/" is drive Z:.
std::string windows_path(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// The failure screen for the target path DATA after the banner screen: its
// clear fills the screen in light grey on black.
ExpectedScreen data_failure_screen() {
  ExpectedScreen expected = error_screen(kGrey, kBlack, "KVL Error -->  ");
  expected.text(10, 14, " DATA  :  Does not exist or is misspelled.", kYellow, kBlack)
      .cursor(11, 1);
  return expected;
}

class WineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wine_run = std::getenv("KVL_WINE_RUN");
    const char* kvl = std::getenv("KVL_WINDOWS_KVL");
    if (wine_run == nullptr || kvl == nullptr || std::getenv("KVL_WINDOWS_LAUNCHER") == nullptr ||
        std::getenv("KVL_WINDOWS_LISTER") == nullptr) {
      GTEST_SKIP() << "run by the Windows build's tests";
    }
    wine_run_ = wine_run;
    kvl_ = kvl;
    work_.mkdir("DATA");
    for (const char* name : {"NEWS.TXT", "A.ZIP", "PIC.GIF"})
      work_.write(std::string("DATA/") + name, "x");
  }

  // kvl.exe with `args`; with `entries` for its environment, started by the
  // launcher, which sets them (wine would set COMSPEC to cmd.exe).
  // Once the screen shows `prompt`, `keys` are typed (again every 0.3 s).
  TerminalRun run_kvl(const std::vector<std::string>& args,
                      const std::vector<std::string>& entries = {}, int columns = 80, int rows = 25,
                      const std::string& prompt = "", const std::string& keys = "") {
    TerminalRequest request;
    request.prompt = prompt;
    request.keys = keys;
    request.argv = wrapper_;
    request.argv.push_back(wine_run_);
    if (!entries.empty()) {
      request.argv.push_back(std::getenv("KVL_WINDOWS_LAUNCHER"));
      request.argv.insert(request.argv.end(), entries.begin(), entries.end());
      request.argv.push_back(windows_path(kvl_));
    } else {
      request.argv.push_back(kvl_);
    }
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    for (const char* name : {"HOME", "USER"}) {
      if (const char* value = std::getenv(name))
        request.environment.push_back(std::string(name) + "=" + value);
    }
    request.directory = work_.path();
    request.timeout = std::chrono::milliseconds(30000);
    request.columns = columns;
    request.rows = rows;
    TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.screen.cursor_visible) << "cursor hidden at exit";
    // wine draws the console's default pair, light grey on black, in the
    // terminal's default colours.
    for (auto& row : run.screen.cells) {
      for (TerminalCell& cell : row) {
        if (cell.foreground == kDefaultColour) cell.foreground = kGrey;
        if (cell.background == kDefaultColour) cell.background = kBlack;
      }
    }
    return run;
  }

  std::vector<std::string> wrapper_;  // what starts wine, with wine's command line
  std::string wine_run_;
  std::string kvl_;
  TempDir work_;
};

TEST_F(WineConsole, WorkingRun) {
  // The wildcard path makes the invisible path check write over 30 rows:
  // none of it may show.
  for (int i = 0; i < 120; ++i) work_.write("DATA/F" + std::to_string(i) + ".DAT");
  TerminalRun run = run_kvl({"data\\*.*"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
  // Path lines carry the target path as typed, wildcards included.
  EXPECT_EQ(work_.read("DIRS.KVL"),
            "DATA\\*.*\\A.ZIP\r\nDATA\\*.*\\PIC.GIF\r\nDATA\\*.*\\NEWS.TXT\r\n");
}

// A window larger than 80x25 shows the screen in its top-left 80x25 cells.
TEST_F(WineConsole, ALargerWindowShowsTheScreenTopLeft) {
  TerminalRun run = run_kvl({"data"}, {}, 120, 40);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
}

TEST_F(WineConsole, UsageScreen) {
  TerminalRun run = run_kvl({"data\\"});
  EXPECT_EQ(run.exit_status, 2);
  ExpectedScreen expected = error_screen(kBlack, kBlack, "KVL Error --> ");
  expected.text(10, 14, " You do not need to add the trailing backslash.", kYellow, kBlack)
      .cursor(11, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

TEST_F(WineConsole, FailureScreen) {
  // 43 characters: the failure line wraps from row 11 to row 12.
  const std::string path = repeat("NOTHERE\\", 6).substr(0, 43);
  TerminalRun run = run_kvl({path});
  EXPECT_EQ(run.exit_status, 1);
  ExpectedScreen expected = error_screen(kBlack, kBlack, "KVL Error -->  ");
  expected.text(11, 1, " " + path + "  :  Does not exist or is misspelled.", kYellow, kBlack)
      .cursor(13, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

// A Unix FIFO named DIRS.KVL is a pipe to kvl.exe, which would take the
// list and keep none of it: the run fails instead of reporting it saved.
TEST_F(WineConsole, AFifoListFileFails) {
  ASSERT_EQ(::mkfifo((work_ / "DIRS.KVL").c_str(), 0644), 0);
  TerminalRun run = run_kvl({"data"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, data_failure_screen()));
}

// No run file is written, emptied or deleted through a link, or taken when
// it is a FIFO: each ends on the failure screen, and what a link names is
// untouched. wine shows a Unix link to a file as that file, and one to a
// directory as a reparse point.
TEST_F(WineConsole, NothingGoesThroughALinkOrIntoAFifo) {
  struct Kind {
    const char* name;
    const char* target;  // of the link; null: a FIFO held open
  };
  const Kind kinds[] = {{"link_to_a_file", "PRECIOUS"},
                        {"dangling_link", "NOWHERE"},
                        {"link_to_a_directory", "FOLDER"},
                        {"fifo_held_open", nullptr}};
  work_.write("PRECIOUS", "keep me");
  work_.mkdir("FOLDER");
  for (const Kind& kind : kinds) {
    for (const char* name : {"DIRS.KVL", "DIRS.LST"}) {
      SCOPED_TRACE(std::string(kind.name) + " as " + name);
      ::unlink((work_ / "DIRS.KVL").c_str());
      ::unlink((work_ / "DIRS.LST").c_str());
      Descriptor held;
      if (kind.target) {
        work_.link(kind.target, name);
      } else {
        ASSERT_EQ(::mkfifo((work_ / name).c_str(), 0644), 0);
        held = Descriptor(::open((work_ / name).c_str(), O_RDWR | O_NONBLOCK));
      }
      TerminalRun run = run_kvl({"data"});
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_TRUE(ScreensMatch(run.screen, data_failure_screen()));
      EXPECT_EQ(work_.read("PRECIOUS"), "keep me");
      EXPECT_FALSE(work_.exists("NOWHERE"));
      EXPECT_TRUE(std::filesystem::is_empty(work_ / "FOLDER"));
      EXPECT_TRUE(work_.exists(name));
    }
  }
}

// A FIFO left as DIRS.LST by an earlier run: wine can't delete it, so the
// run fails before the interpreter starts, saying why on standard error
// (a file here, not the console).
TEST_F(WineConsole, AFifoListingThatCannotBeDeletedFailsFirst) {
  ASSERT_EQ(::mkfifo((work_ / "DIRS.LST").c_str(), 0644), 0);
  wrapper_ = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>ERR.TXT"};
  TerminalRun run =
      run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER"))});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, data_failure_screen()));
  EXPECT_EQ(work_.read("ERR.TXT"), "kvl: Device unavailable (0000:0187)\r\n");
  EXPECT_FALSE(work_.exists("ARGS.TXT")) << "the interpreter ran";
}

// A Ctrl-C while the interpreter runs fails the run even when the
// interpreter catches it, writes its listing and exits with 0.
TEST_F(WineConsole, ACtrlCTheInterpreterCaughtFailsTheRun) {
  wrapper_ = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>ERR.TXT"};
  TerminalRun run = run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")),
                                       "KVL_LISTER_CATCH_CTRL_C=1", "KVL_LISTER_EXIT=0"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(work_.read("ERR.TXT"), "kvl: Path/File access error (0000:0140)\r\n");
  EXPECT_TRUE(work_.exists("ARGS.TXT")) << "the interpreter did not run";
  EXPECT_FALSE(work_.exists("DIRS.KVL"));
}

// Printing goes on where the interpreter left the console's cursor: the
// console is asked, not the keyboard.
TEST_F(WineConsole, HandOverOutputStaysAboveProgress) {
  TerminalRun run =
      run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER"))});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected = working_screen(6);
  expected.text(5, 1, "lister ran", kAnyColour, kAnyColour);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
  EXPECT_EQ(work_.read("DIRS.KVL"),
            "DATA\\E.ARJ\r\nDATA\\ABC ZIP.ZIP\r\nDATA\\ABC.GIF\r\nDATA\\NEWS.TXT\r\n");
}

// The interpreter leaves the cursor on row 25: a line end first, so every
// message is printed on row 24 and scrolls rows 1 to 24 up; row 25 stays.
TEST_F(WineConsole, HandOverOnTheLastRowScrollsTheTextArea) {
  TerminalRun run = run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")),
                                       "KVL_LISTER_LINES=19"});
  EXPECT_EQ(run.exit_status, 0);
  // The child's lines, rows 5 to 24, went up seven rows; the box is gone.
  ExpectedScreen expected(kAnyColour, kAnyColour);
  for (int line = 3; line <= 19; ++line) {
    expected.text(line - 2, 1, "line " + std::to_string(line), kAnyColour, kAnyColour);
  }
  for (int row = 18; row <= 24; ++row) expected.blank_row(row, kGrey, kBlack);
  for (int i = 0; i < 5; ++i) expected.text(18 + i, 1, kProgress[i], kGrey, kBlack);
  expected.text(23, 1, kCompletion, kGrey, kBlack).blank_row(25, kBlack, kBlack).cursor(24, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

// The interpreter moved the console's window down: printing goes on in the
// window where it is now, below the interpreter's last line, not at the
// rows the window had before. (wine shows the console's first 25 rows on
// the terminal, wherever the window is.)
TEST_F(WineConsole, HandOverAfterTheWindowMovedDrawsInTheWindow) {
  TerminalRun run = run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")),
                                       "KVL_LISTER_WINDOW=10"});
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected = banner_screen(kBlack, kBlack);
  expected.text(5, 1, "lister ran", kAnyColour, kAnyColour)
      .text(11, 1, "window moved", kAnyColour, kAnyColour);
  for (int i = 0; i < 5; ++i) expected.text(12 + i, 1, kProgress[i], kGrey, kBlack);
  expected.text(17, 1, kCompletion, kGrey, kBlack).cursor(18, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
}

// A console window narrower than 80 columns or lower than 24 rows gets
// plain lines, written where the console's cursor is. The path check's
// listing stays unseen, as on a screen: only redirected output, which
// takes every byte, holds it.
TEST_F(WineConsole, ASmallWindowGetsPlainLinesWithoutThePathCheck) {
  struct Size {
    int columns;
    int rows;
    int first_progress_row;  // 80-character banner lines wrap at 79
  };
  for (const Size size : {Size{79, 25, 8}, Size{80, 23, 5}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    TerminalRun run = run_kvl({"data"}, {}, size.columns, size.rows);
    EXPECT_EQ(run.exit_status, 0);
    std::string shown;
    for (int row = 1; row <= ScreenShot::kRows; ++row) shown += run.screen.row_text(row) + "\n";
    for (const char* text : kProgress)
      EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    EXPECT_NE(shown.find(kCompletion), std::string::npos) << shown;
    EXPECT_NE(shown.find("KVL 1.2"), std::string::npos) << shown;
    for (const char* hidden : {"Bytes free", "<DIR>"})
      EXPECT_EQ(shown.find(hidden), std::string::npos) << hidden << "\n" << shown;
    // The lines are written one after another, not drawn at the model's
    // rows.
    EXPECT_TRUE(run.screen.row_text(size.first_progress_row).starts_with(kProgress[0])) << shown;
    EXPECT_TRUE(run.screen.row_text(size.first_progress_row + 5).starts_with(kCompletion)) << shown;
    EXPECT_EQ(work_.read("DIRS.KVL"), "DATA\\A.ZIP\r\nDATA\\PIC.GIF\r\nDATA\\NEWS.TXT\r\n");
  }
}

// Ctrl-C while the interpreter runs stops the interpreter, not kvl.exe,
// which goes on: the listing is missing, so the failure screen follows.
// The interpreter sends the Ctrl-C to the console itself: one typed on the
// terminal reaches wine as a byte or as SIGINT, depending on the moment.
TEST_F(WineConsole, CtrlCDuringTheWaitStopsTheInterpreter) {
  TerminalRun run = run_kvl({"data"}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")),
                                       "KVL_LISTER_CTRL_C=1"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(ScreensMatch(run.screen, data_failure_screen()));
}

// Ctrl-C at "Hit any key to return to system" answers it like any other
// key: the line ends and the run with status 1, rather than the console's
// Ctrl-C event ending kvl.exe (which wine reports as status 0). The key
// comes typed at wine's terminal (which makes a signal of it, and wine a
// Ctrl-C event) or as a console input record, written by the launcher. The
// last-resort message and the prompt: a listing cut short fails the first
// pass, then the list file can't take its pending line at the end step, a
// path line of a long target path past a file size limit that the listing
// stays under.
TEST_F(WineConsole, CtrlCAnswersTheKeyPrompt) {
  wrapper_ = {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=64 \"$0\" \"$@\""};
  std::string target = "data";
  for (int i = 0; i < 50; ++i) target += "\\.";
  const std::string prompt = "Hit any key to return to system";
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "an input record");
    std::vector<std::string> entries = {
        "COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")), "KVL_LISTER_CUT=1"};
    if (!typed) entries.push_back("KVL_LAUNCHER_CTRL_C_AT=" + prompt);
    TerminalRun run = run_kvl({target}, entries, 80, 25, typed ? prompt : "", typed ? "\x03" : "");
    EXPECT_EQ(run.exit_status, 1);
    int prompt_row = 0;
    for (int row = 1; row <= ScreenShot::kRows; ++row) {
      if (run.screen.row_text(row).starts_with(prompt)) prompt_row = row;
    }
    ASSERT_NE(prompt_row, 0) << run.screen.dump();
    // The line end after the key: the cursor at the start of the next row.
    EXPECT_EQ(run.screen.cursor_column, 1) << run.screen.dump();
    EXPECT_EQ(run.screen.cursor_row, std::min(prompt_row + 1, ScreenShot::kRows))
        << run.screen.dump();
  }
}

// Two keys queued at once at the prompt: the first answers it, the second
// stays in the console's input.
TEST_F(WineConsole, TheKeyPromptTakesOneKeyOfTwoQueued) {
  wrapper_ = {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=64 \"$0\" \"$@\""};
  std::string target = "data";
  for (int i = 0; i < 50; ++i) target += "\\.";
  const std::string prompt = "Hit any key to return to system";
  TerminalRun run = run_kvl({target}, {"COMSPEC=" + windows_path(std::getenv("KVL_WINDOWS_LISTER")),
                                       "KVL_LISTER_CUT=1", "KVL_LAUNCHER_TWO_KEYS_AT=" + prompt});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.dump().find(prompt), std::string::npos) << run.screen.dump();
  EXPECT_EQ(work_.read("KEYS.TXT"), "B");
}

}  // namespace
}  // namespace kvl
