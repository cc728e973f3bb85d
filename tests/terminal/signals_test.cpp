// Signals on a terminal: Ctrl-C stops a hung interpreter and kvl goes on;
// SIGINT and SIGQUIT sent to kvl while it waits for the interpreter are
// ignored; SIGINT and SIGTERM at any other time end kvl with the terminal
// reset (attributes, scroll region, cursor).

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

constexpr int kLightGreen = 10;

class KvlSignals : public ::testing::Test {
 protected:
  KvlSignals() {
    work_.mkdir("DATA");
    work_.write("DATA/A.ZIP", "x");
    work_.write("five", "A        ARJ\r\nB        LZH\r\nC        ZIP\r\nD        GIF\r\nE        TXT\r\n");
  }

  // Runs kvl on DATA with a shell script as its interpreter; once the screen
  // shows `prompt`, `keys` are typed once, or `signal` is sent to kvl.
  TerminalRun run_kvl(const std::string& interpreter_body, const std::string& prompt, int signal,
                      const std::string& keys = "") {
    work_.write("interp.sh", "#!/bin/sh\n" + interpreter_body + "\n");
    fs::path script = work_ / "interp.sh";
    fs::permissions(script, fs::perms::owner_all);
    TerminalRequest request;
    request.argv = {KVL_BINARY, "data"};
    request.environment = {"COMSPEC=" + script.string()};
    request.directory = work_.path();
    request.prompt = prompt;
    request.keys = keys;
    request.repeat_keys = false;
    request.signal = signal;
    request.keys_delay = keys_delay_;
    TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.screen.attributes_reset) << "attributes not reset at exit";
    EXPECT_TRUE(run.screen.cursor_visible) << "cursor hidden at exit";
    EXPECT_TRUE(run.screen.scroll_region_reset) << "scroll region left set";
    EXPECT_TRUE(run.line_input_at_exit) << "echo or line editing left off";
    return run;
  }

  TempDir work_;
  std::chrono::milliseconds keys_delay_{0};
};

TEST_F(KvlSignals, CtrlCStopsTheInterpreterAndTheRunGoesOn) {
  // The interpreter hangs before it writes the listing (in the shell's own
  // read, so no second process can miss the ^C); ^C ends it, kvl goes on
  // and finds no listing: the failure screen, not a killed kvl.
  TerminalRun run = run_kvl("printf 'hung\\n'; read line; cat five >DIRS.LST", "hung", 0, "\x03");
  EXPECT_EQ(run.end_signal, 0);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.row_text(2).find("KVL 1.2"), std::string::npos);
  EXPECT_EQ(run.screen.row_text(10).find("KVL Error --> DATA  :  Does not exist or is misspelled."), 0u)
      << run.screen.dump();
  EXPECT_EQ(run.screen.cell(10, 1).foreground, kLightGreen);
  EXPECT_FALSE(work_.exists("DIRS.LST"));
}

TEST_F(KvlSignals, InterruptsSentToKvlDuringTheWaitAreIgnored) {
  // The interpreter's parent is kvl itself.
  TerminalRun run = run_kvl("kill -INT $PPID; kill -QUIT $PPID; sleep 0.2; cat five >DIRS.LST", "", 0);
  EXPECT_EQ(run.end_signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen.row_text(10).substr(0, 43), "Done processing, file saved as --> DIRS.KVL");
  EXPECT_FALSE(work_.exists("DIRS.LST"));
}

TEST_F(KvlSignals, TermEndsKvlWhileTheInterpreterRuns) {
  TerminalRun run = run_kvl("printf 'hung\\n'; sleep 30; cat five >DIRS.LST", "hung", SIGTERM);
  EXPECT_EQ(run.end_signal, SIGTERM);
  EXPECT_FALSE(work_.exists("DIRS.KVL"));
}

TEST_F(KvlSignals, InterruptOrTermInAPassResetsTheTerminal) {
  // The listing is a FIFO whose writer stops after one line: the ARJ pass
  // waits for more, with its progress message drawn.
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TerminalRun run = run_kvl(
        "rm -f DIRS.LST; mkfifo DIRS.LST; (cat five; sleep 30) >DIRS.LST </dev/null 2>/dev/null &",
        "Now Processing ARJ Archives.", signal);
    EXPECT_EQ(run.end_signal, signal);
    EXPECT_EQ(run.screen.row_text(5).substr(0, 28), "Now Processing ARJ Archives.");
    EXPECT_EQ(run.screen.row_text(6).find_first_not_of(' '), std::string::npos);
  }
}

TEST_F(KvlSignals, TermDuringTheKeyPromptRestoresLineInput) {
  // The last-resort end: a blanks-only rest fails the ARJ pass, then the
  // list file, the full device, can't take its pending line. SIGTERM comes
  // while the prompt waits for a key with echo off.
  fs::create_symlink("/dev/full", work_ / "DIRS.KVL");
  keys_delay_ = std::chrono::milliseconds(200);
  TerminalRun run = run_kvl("printf 'A        ARJ\\r\\n   ' >DIRS.LST", "Hit any key to return to system", SIGTERM);
  EXPECT_EQ(run.end_signal, SIGTERM);
}

}  // namespace
}  // namespace kvl
