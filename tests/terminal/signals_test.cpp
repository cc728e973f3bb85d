// Signals on a terminal: the interpreter has the terminal while it runs, so
// keys, Ctrl-C and Ctrl-\ reach it (an interpreter they end fails the run)
// and Ctrl-Z stops the whole job; signals sent to kvl while it waits go on
// to the interpreter's group; SIGINT, SIGTERM and SIGHUP end kvl with the
// terminal put back (attributes, scroll region, cursor, input settings), by
// the signal itself. A hang-up ignored when kvl starts stays ignored; SIGINT
// and SIGQUIT ignored then still reach the interpreter at their defaults.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/spawn.h"
#include "support/temp_dir.h"
#include "terminal/expected_screens.h"
#include "terminal/pty_terminal.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

constexpr int kLightGreen = 10;

bool shows_done(const ScreenShot& screen) {
  for (int row = 1; row <= ScreenShot::kRows; ++row) {
    if (screen.row_text(row).starts_with("Done processing, file saved as --> DIRS.KVL"))
      return true;
  }
  return false;
}

class KvlSignals : public ::testing::Test {
 protected:
  KvlSignals() {
    work_.mkdir("DATA");
    work_.write("DATA/A.ZIP", "x");
    work_.write("five",
                "A        ARJ\r\nB        LZH\r\nC        ZIP\r\nD        GIF\r\nE        TXT\r\n");
  }

  // Runs kvl on DATA with a shell script as its interpreter; once the screen
  // shows `prompt`, `keys` are typed once, or `signal` is sent to kvl.
  TerminalRun run_kvl(const std::string& interpreter_body, const std::string& prompt, int signal,
                      const std::string& keys = "") {
    work_.write_executable("interp.sh", "#!/bin/sh\n" + interpreter_body + "\n");
    fs::path script = work_ / "interp.sh";
    TerminalRequest request;
    request.argv = started_ignoring({KVL_BINARY, "data"});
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

  // `argv` as a shell starts it that ignores the signals in
  // `ignored_at_start_` ("HUP" as nohup does), if any.
  std::vector<std::string> started_ignoring(const std::vector<std::string>& argv) const {
    if (ignored_at_start_.empty()) return argv;
    std::vector<std::string> shell = {"/bin/sh", "-c",
                                      "trap '' " + ignored_at_start_ + "; exec \"$0\" \"$@\""};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return shell;
  }

  TempDir work_;
  std::chrono::milliseconds keys_delay_{0};
  std::string ignored_at_start_;
};

TEST_F(KvlSignals, CtrlCOrCtrlBackslashFailsTheRunWhateverTheInterpreterDoes) {
  // The interpreter has written its listing and hangs (in the shell's own
  // read, so no second process can miss the key); the key typed ends it, or
  // it catches the key and exits, even with status 0. kvl, which never gets
  // the key itself, knows of it all the same: a listing that may be cut.
  // The failure screen, not "Done".
  const char* interpreters[] = {
      "",
      "trap 'exit 130' INT QUIT; ",
      "trap 'exit 0' INT QUIT; ",
  };
  for (const char* trap : interpreters) {
    for (const char* key : {"\x03", "\x1c"}) {
      SCOPED_TRACE(std::string(trap) + (key[0] == 3 ? "^C" : "^\\"));
      fs::remove(work_ / "DIRS.LST");
      TerminalRun run = run_kvl(
          std::string(trap) + "cat five >DIRS.LST; printf 'hung\\n'; read line", "hung", 0, key);
      EXPECT_EQ(run.end_signal, 0);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_NE(run.screen.row_text(2).find("KVL 1.2"), std::string::npos);
      EXPECT_EQ(
          run.screen.row_text(10).find("KVL Error --> DATA  :  Does not exist or is misspelled."),
          0u)
          << run.screen.dump();
      EXPECT_EQ(run.screen.cell(10, 1).foreground, kLightGreen);
      EXPECT_TRUE(work_.exists("DIRS.LST"));
    }
  }
}

TEST_F(KvlSignals, KeysTypedReachTheInterpreter) {
  TerminalRun run = run_kvl("printf 'ask\\n'; read line; echo \"$line\" >got; cat five >DIRS.LST",
                            "ask", 0, "typed\r");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(work_.read("got"), "typed\n");
  EXPECT_TRUE(shows_done(run.screen)) << run.screen.dump();
}

TEST_F(KvlSignals, InterruptsSentToKvlDuringTheWaitGoOnToTheInterpreter) {
  // The interpreter's parent is kvl itself; the signal comes back to the
  // interpreter's group, which it ends, and then kvl by it. (It is sent
  // from the background once the interpreter waits: a shell that waits for
  // a command only acts on SIGINT once the command has ended.)
  for (int signal : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    TerminalRun run = run_kvl("cat five >DIRS.LST; (sleep 0.1; kill -" +
                                  std::string(sigabbrev_np(signal)) + " $PPID) & exec sleep 5",
                              "", 0);
    EXPECT_EQ(run.end_signal, signal);
    EXPECT_TRUE(work_.exists("DIRS.LST"));
  }
}

// Ctrl-Z while the interpreter has the terminal, under a shell with job
// control: the interpreter's group stops, kvl's job with it; the shell gets
// its terminal back, and after fg kvl gives it to the interpreter again
// (its group is the terminal's foreground group once more), which goes
// on, and the run ends as it would have.
TEST_F(KvlSignals, CtrlZWhileTheInterpreterRunsStopsTheWholeJob) {
  work_.write_executable("interp.sh",
                         "#!/bin/sh\nprintf 'hung\\n'; sleep 1; cut -d' ' -f5,8 /proc/$$/stat "
                         ">foreground; cat five >DIRS.LST\n");
  TerminalRequest request;
  request.argv = {"/bin/bash", "-c",
                  "set -m; " + std::string(KVL_BINARY) + " data; echo $? >stopped; fg >/dev/null"};
  request.environment = {"COMSPEC=" + (work_ / "interp.sh")};
  request.directory = work_.path();
  request.prompt = "hung";
  // Once the shell's sleep has started: a stop between its fork and its
  // exec would leave the shell itself in the fork, never stopped.
  request.keys_delay = std::chrono::milliseconds(200);
  request.signal = SIGTSTP;
  request.signal_to_foreground_job = true;
  TerminalRun run = run_in_terminal(request);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << run.screen.dump();
  EXPECT_EQ(work_.read("stopped"), "148\n");  // 128 + SIGTSTP: kvl stopped
  std::istringstream groups(work_.read("foreground"));
  long own = 0;
  long terminal = -1;
  groups >> own >> terminal;
  EXPECT_EQ(own, terminal) << "the interpreter's group is not the terminal's foreground";
  EXPECT_TRUE(run.line_input_at_exit);
  EXPECT_TRUE(shows_done(run.screen)) << run.screen.dump();
}

// After Ctrl-Z and fg while the interpreter runs, the screen is where a run
// without the stop would have it, whatever the shell wrote or cleared in
// between: the cursor the shell left tells nothing of the interpreter's.
TEST_F(KvlSignals, AfterAStopTheRowsAreWhereARunWithoutOneHasThem) {
  // The interpreter waits in the shell's own open of a FIFO (no fork, so
  // the stop can't fall where it is missed) until the shell, once kvl has
  // stopped, writes to it.
  ASSERT_EQ(::mkfifo((work_ / "go").c_str(), 0600), 0);
  work_.write_executable("interp.sh",
                         "#!/bin/sh\nprintf 'hung\\n'; read line <go; cat five >DIRS.LST\n");
  const struct {
    const char* name;
    const char* shell_does;
  } cases[] = {
      {"the shell writes lines", "printf 'the shell writes\\n\\n\\n\\n\\n\\n'"},
      {"the shell clears the screen", "printf '\\033[H\\033[2J'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work_ / "DIRS.LST");
    TerminalRequest request;
    request.argv = {"/bin/bash", "-c",
                    "set -m; " + std::string(KVL_BINARY) + " data; echo $? >stopped; " +
                        c.shell_does + "; exec 3<>go; echo go >&3; fg >/dev/null"};
    request.environment = {"COMSPEC=" + (work_ / "interp.sh")};
    request.directory = work_.path();
    request.prompt = "hung";
    request.signal = SIGTSTP;
    request.signal_to_foreground_job = true;
    TerminalRun run = run_in_terminal(request);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << run.screen.dump();
    EXPECT_EQ(work_.read("stopped"), "148\n");
    EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
  }
}

// The interpreter's group stopped for the terminal (SIGTTIN, SIGTTOU, as
// a read or a change of its settings from the background, before it had
// the terminal, would stop it) while kvl could not stop with it (no shell
// with job control here): kvl takes the terminal back, gives it to the
// interpreter and lets it go on, and the run ends as it would have.
TEST_F(KvlSignals, AnInterpreterStoppedForTheTerminalGoesOn) {
  for (const char* stop : {"TTIN", "TTOU"}) {
    SCOPED_TRACE(stop);
    TerminalRun run = run_kvl("kill -" + std::string(stop) + " $$; cat five >DIRS.LST", "", 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_TRUE(shows_done(run.screen)) << run.screen.dump();
  }
}

TEST_F(KvlSignals, InterruptOrTermInAPassResetsTheTerminal) {
  // The ARJ pass's first read of DIRS.LST is held, its progress message
  // drawn, until kvl has the signal pending (file_gate needs CAP_SYS_ADMIN).
  TempDir probe;
  probe.write("probe");
  if (run_captured({FILE_GATE, "0", "probe", "read", "0", ":"}, probe.path()).status != 0)
    GTEST_SKIP() << "file_gate can't watch a file here (it needs CAP_SYS_ADMIN)";
  const std::string until_signalled =
      "tries=0; until grep -Eq \"^(SigPnd|ShdPnd):.*[1-9a-f]\" /proc/$GATE_PID/status; do "
      "tries=$((tries + 1)); [ $tries -gt 2000 ] && exit 1; sleep 0.01; done";
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(work_ / "DIRS.LST");
    TerminalRun run = run_kvl(
        "cat five >DIRS.LST && '" FILE_GATE "' $PPID DIRS.LST read 1 '" + until_signalled + "'",
        "Now Processing ARJ Archives.", signal);
    EXPECT_EQ(run.end_signal, signal);
    EXPECT_EQ(run.screen.row_text(5).substr(0, 28), "Now Processing ARJ Archives.");
    EXPECT_EQ(run.screen.row_text(6).find_first_not_of(' '), std::string::npos);
  }
}

// Started with SIGINT and SIGQUIT ignored, as a shell starts a job in the
// background, kvl still gives them to the interpreter at their defaults:
// Ctrl-C or Ctrl-\ stops a hung one, and kvl goes on to the failure screen.
TEST_F(KvlSignals, InterruptsIgnoredAtTheStartReachTheInterpreterAtTheirDefaults) {
  ignored_at_start_ = "INT QUIT";
  for (const char* key : {"\x03", "\x1c"}) {
    SCOPED_TRACE(key[0] == '\x03' ? "Ctrl-C" : "Ctrl-\\");
    // Not stopped, the interpreter ends after a while with its listing.
    TerminalRun run = run_kvl("printf 'hung\\n'; sleep 5; cat five >DIRS.LST", "hung", 0, key);
    EXPECT_EQ(run.end_signal, 0);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(
        run.screen.row_text(10).find("KVL Error --> DATA  :  Does not exist or is misspelled."), 0u)
        << run.screen.dump();
    EXPECT_FALSE(work_.exists("DIRS.LST"));
  }
}

// Started with SIGHUP ignored (nohup), kvl keeps it ignored for the whole
// run, and so does the interpreter: a hang-up while kvl draws or while it
// waits for the interpreter ends nothing.
TEST_F(KvlSignals, AHangUpIgnoredAtTheStartStaysIgnored) {
  ignored_at_start_ = "HUP";
  // The failure line of a path of 300,000 characters: kvl is still drawing
  // it when the signal comes, and draws it to the end.
  const std::string long_path(100000, 'A');
  TerminalRequest request;
  request.argv = started_ignoring({KVL_BINARY, long_path, long_path, long_path});
  request.directory = work_.path();
  request.prompt = "KVL Error -->";
  request.signal = SIGHUP;
  TerminalRun run = run_in_terminal(request);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.end_signal, 0);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.row_text(23).find("A  :  Does not exist or is misspelled."),
            std::string::npos)
      << run.screen.dump();

  // The interpreter hangs up kvl, then itself, and lists.
  run = run_kvl("kill -HUP $PPID; kill -HUP $$; cat five >DIRS.LST", "", 0);
  EXPECT_EQ(run.end_signal, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.screen.row_text(10).substr(0, 43), "Done processing, file saved as --> DIRS.KVL");
}

// Whether no process has number `pid` any more; one that still runs is
// ended, so that no test leaves one behind.
bool gone(pid_t pid) {
  if (pid <= 0) return true;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  ::kill(pid, SIGKILL);
  return false;
}

// SIGHUP (the terminal closed), SIGTERM and one more signal that ends a
// process by default at each point of a run: kvl ends by the signal itself,
// with the terminal put back (attributes, cursor, scroll region and line
// input) and no interpreter left.
TEST_F(KvlSignals, EndingSignalsEndKvlWithTheTerminalPutBackAtEveryPoint) {
  const std::string long_path(100000, 'A');
  const struct {
    const char* point;
    std::vector<std::string> args;
    std::string interpreter;  // its pid goes to the file "pid"
    std::string prompt;       // the signal comes once the screen shows it
    bool at_cursor_query;
    int other_signal;
  } points[] = {
      // The failure line of a path of 300,000 characters is far more than
      // the terminal takes in at once: kvl is in the middle of drawing it.
      {"drawing", {long_path, long_path, long_path}, "", "KVL Error -->", false, SIGQUIT},
      {"waiting for the interpreter",
       {"data"},
       "echo $$ >pid; printf 'hung\\n'; exec sleep 30",
       "hung",
       false,
       SIGUSR1},
      // An interpreter that writes to the terminal: kvl asks where it left
      // the cursor, and the answer never comes.
      {"cursor query",
       {"data"},
       "echo $$ >pid; printf 'child\\n'; cat five >DIRS.LST",
       "",
       true,
       SIGALRM},
      // The last-resort end: a blanks-only rest fails the ARJ pass, then the
      // list file, which takes no byte, can't take its pending line. The
      // signal comes while the prompt waits for a key with echo off.
      {"key prompt",
       {"data"},
       "echo $$ >pid; printf 'A        ARJ\\r\\n   ' >DIRS.LST\n" + kListFileTakesNoByte,
       "Hit any key to return to system",
       false,
       SIGQUIT},
  };
  for (const auto& p : points) {
    for (int signal : {SIGHUP, SIGTERM, p.other_signal}) {
      SCOPED_TRACE(std::string(p.point) + ", " + sigabbrev_np(signal));
      std::error_code ignored;
      fs::remove(work_ / "pid", ignored);
      TerminalRequest request;
      request.argv = kFileSizeSignalIgnored;
      request.argv.push_back(KVL_BINARY);
      request.argv.insert(request.argv.end(), p.args.begin(), p.args.end());
      if (!p.interpreter.empty()) {
        work_.write_executable("interp.sh", "#!/bin/sh\n" + p.interpreter + "\n");
        request.environment = {"COMSPEC=" + (work_ / "interp.sh")};
      }
      request.directory = work_.path();
      request.prompt = p.prompt;
      request.signal = signal;
      request.signal_at_cursor_query = p.at_cursor_query;
      if (std::string(p.point) == "key prompt") request.keys_delay = std::chrono::milliseconds(200);
      TerminalRun run = run_in_terminal(request);
      EXPECT_FALSE(run.timed_out);
      EXPECT_EQ(run.end_signal, signal);
      EXPECT_TRUE(run.screen.attributes_reset) << "attributes not reset at exit";
      EXPECT_TRUE(run.screen.cursor_visible) << "cursor hidden at exit";
      EXPECT_TRUE(run.screen.scroll_region_reset) << "scroll region left set";
      EXPECT_TRUE(run.line_input_at_exit) << "echo or line editing left off";
      if (!p.interpreter.empty()) {
        const std::string pid = work_.read("pid");
        ASSERT_FALSE(pid.empty());
        EXPECT_TRUE(gone(std::stoi(pid))) << "the interpreter still runs";
      }
    }
  }
}

// Ctrl-Z while kvl asks where the interpreter left the cursor, under a
// shell with job control: the shell finds its terminal with line input on
// and writes to it; after fg kvl takes its input settings back, draws its
// whole screen again and ends as it would have.
TEST_F(KvlSignals, StopAndContinueHandTheTerminalBackAndForth) {
  work_.write_executable("interp.sh", "#!/bin/sh\nprintf 'child\\n'; cat five >DIRS.LST\n");
  TerminalRequest request;
  request.argv = {"/bin/bash", "-c",
                  "set -m; " + std::string(KVL_BINARY) +
                      " data; stty -a >stopped; printf 'the shell writes\\n\\n\\n'; fg >/dev/null"};
  request.environment = {"COMSPEC=" + (work_ / "interp.sh")};
  request.directory = work_.path();
  request.signal = SIGTSTP;
  request.signal_at_cursor_query = true;
  request.signal_to_foreground_job = true;
  TerminalRun run = run_in_terminal(request);
  EXPECT_FALSE(run.timed_out);
  const std::string stopped = work_.read("stopped");
  EXPECT_NE(stopped.find(" icanon"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find(" echo "), std::string::npos) << stopped;
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(run.line_input_at_exit);
  EXPECT_TRUE(run.screen.scroll_region_reset);
  EXPECT_TRUE(run.screen.cursor_visible);
  // No answer came: printing goes on under the banner, over the child's line.
  EXPECT_TRUE(ScreensMatch(run.screen, working_screen(5)));
}

}  // namespace
}  // namespace kvl
