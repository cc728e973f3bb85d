// The terminal harness itself, with small shell programs in place of kvl.

#include <gtest/gtest.h>

#include <csignal>

#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

TerminalRun run_shell(const std::string& script, const std::string& prompt = "",
                      const std::string& keys = "") {
  TerminalRequest request;
  request.argv = {"/bin/sh", "-c", script};
  request.prompt = prompt;
  request.keys = keys;
  return run_in_terminal(request);
}

TEST(TerminalHarness, ReadsCharactersColoursAndCursor) {
  // Red on blue "AB" at 1,1; bright green "C" from a 256-colour index at 3,79
  // with a wide character after it; the pen reset, then a blank erase.
  TerminalRun run = run_shell(
      "printf '\\033[H\\033[2J\\033[31;44mAB\\033[0m\\033[3;79H\\033[38;5;10m\\342\\224\\214C"
      "\\033[1;47m\\033[5;1H\\033[2K\\033[0m\\033[7;4H'");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  ExpectedScreen expected(kDefaultColour, kDefaultColour);
  expected.text(1, 1, "AB", 4, 1)
      .text(3, 79, "┌C", 10, kDefaultColour)
      .blank_row(5, 10, 7)
      .cursor(7, 4);
  EXPECT_TRUE(ScreensMatch(run.screen, expected));
  EXPECT_EQ(run.screen.row_text(3).substr(78), "┌C");
  EXPECT_TRUE(run.screen.attributes_reset);
  EXPECT_TRUE(run.screen.cursor_visible);
  EXPECT_FALSE(run.screen.alternate_screen_used);
  EXPECT_TRUE(run.screen.scroll_region_reset);
}

TEST(TerminalHarness, SeesTerminalStateLeftBehind) {
  TerminalRun run =
      run_shell("printf '\\033[?1049h\\033[?1049l\\033[1;24r\\033[?25l\\033[7mX'; exit 3");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_TRUE(run.screen.alternate_screen_used);
  EXPECT_FALSE(run.screen.scroll_region_reset);
  EXPECT_FALSE(run.screen.cursor_visible);
  EXPECT_FALSE(run.screen.attributes_reset);
  EXPECT_FALSE(ScreensMatch(run.screen, ExpectedScreen(kAnyColour, kAnyColour)));
}

TEST(TerminalHarness, AnswersCursorQueryAndTypesKeys) {
  // The cursor report and a typed key come back as the program's input.
  TerminalRun run = run_shell(
      "stty -icanon -echo min 1; printf '\\033[2;3H\\033[6n'; r=$(head -c 6 | tr '\\033' E);"
      "printf '\\033[5;1Hpress:'; k=$(head -c 1); printf '\\033[6;1H%s %s' \"$r\" \"$k\"",
      "press:", "x");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.screen.row_text(6).substr(0, 9), "E[2;3R x ");
}

TEST(TerminalHarness, SeesAPromptThatScrollsOffWithinOneRead) {
  // The prompt and the lines that push it off the screen come in one write:
  // the signal is still sent.
  TerminalRequest request;
  request.argv = {"/bin/sh", "-c", "printf 'ready" + std::string(30, '\n') + "'; exec sleep 30"};
  request.prompt = "ready";
  request.signal = SIGTERM;
  TerminalRun run = run_in_terminal(request);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.end_signal, SIGTERM);
  EXPECT_FALSE(run.screen.row_text(1).starts_with("ready"));
}

TEST(TerminalHarness, StartsTheProgramWithEverySignalAtItsDefault) {
  // As in a shell's background job: SIGINT and SIGQUIT ignored; and SIGTERM
  // blocked.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved_interrupt {};
  struct sigaction saved_quit {};
  ::sigaction(SIGINT, &ignore, &saved_interrupt);
  ::sigaction(SIGQUIT, &ignore, &saved_quit);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigset_t saved_mask;
  ::sigprocmask(SIG_BLOCK, &blocked, &saved_mask);
  TerminalRun run = run_shell("grep -E '^Sig(Ign|Blk)' /proc/self/status");
  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  ::sigaction(SIGINT, &saved_interrupt, nullptr);
  ::sigaction(SIGQUIT, &saved_quit, nullptr);
  EXPECT_EQ(run.screen.row_text(1).substr(0, 24), "SigBlk: 0000000000000000") << run.screen.dump();
  EXPECT_EQ(run.screen.row_text(2).substr(0, 24), "SigIgn: 0000000000000000");
}

TEST(TerminalHarness, KillsProgramOnTimeout) {
  TerminalRequest request;
  request.argv = {"/bin/sleep", "30"};
  request.timeout = std::chrono::milliseconds(300);
  auto start = std::chrono::steady_clock::now();
  TerminalRun run = run_in_terminal(request);
  EXPECT_TRUE(run.timed_out);
  EXPECT_EQ(run.exit_status, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(TerminalHarness, RunsInGivenDirectoryWithEnvironment) {
  TerminalRequest request;
  request.argv = {"/bin/sh", "-c", "printf '%s %s %s' \"$PWD\" \"$TERM\" \"$KVL_PROBE\""};
  request.directory = "/tmp";
  request.environment = {"KVL_PROBE=seen"};
  TerminalRun run = run_in_terminal(request);
  EXPECT_EQ(run.screen.row_text(1).substr(0, 26), "/tmp xterm-256color seen  ");
}

}  // namespace
}  // namespace kvl
