// kvl.exe's screens under wine, as a terminal shows them: wine turns the
// Win32 console calls into the terminal's own sequences, and the harness
// reads every cell and colour back. Run by the Windows build's tests, which
// name the programs in KVL_WINE_RUN (its wine wrapper) and KVL_WINDOWS_KVL.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "terminal/expected_screens.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

class WineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wine_run = std::getenv("KVL_WINE_RUN");
    const char* kvl = std::getenv("KVL_WINDOWS_KVL");
    if (wine_run == nullptr || kvl == nullptr) GTEST_SKIP() << "run by the Windows build's tests";
    wine_run_ = wine_run;
    kvl_ = kvl;
    work_.mkdir("DATA");
    for (const char* name : {"NEWS.TXT", "A.ZIP", "PIC.GIF"})
      work_.write(std::string("DATA/") + name, "x");
  }

  TerminalRun run_kvl(const std::vector<std::string>& args) {
    TerminalRequest request;
    request.argv = {wine_run_, kvl_};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    for (const char* name : {"HOME", "USER"}) {
      if (const char* value = std::getenv(name))
        request.environment.push_back(std::string(name) + "=" + value);
    }
    request.directory = work_.path();
    request.timeout = std::chrono::milliseconds(30000);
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

  std::string wine_run_;
  std::string kvl_;
  TempDir work_;
};

TEST_F(WineConsole, WorkingRun) {
  TerminalRun run = run_kvl({"data"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
  EXPECT_EQ(work_.read("DIRS.KVL"), "DATA\\A.ZIP\r\nDATA\\PIC.GIF\r\nDATA\\NEWS.TXT\r\n");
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

}  // namespace
}  // namespace kvl
