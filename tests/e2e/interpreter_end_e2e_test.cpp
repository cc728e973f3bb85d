// How the interpreter's end is seen, whatever state kvl was started in:
// SIGCHLD or SIGTSTP ignored, a file-size limit, kvl itself killed, and
// what the interpreter leaves behind. Each run has a bound: kvl is killed
// when it has not ended in time, and the test fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "rules/dos_names.h"
#include "support/expected_text.h"
#include "support/sanitizer_log.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace kvl::e2e {
namespace {

const std::string kKvl = KVL_BINARY;
const std::string kKvlcmd = kKvl.substr(0, kKvl.rfind('/')) + "/kvlcmd";

struct Started {
  int status = -1;  // exit status, or 128 + signal
  bool timed_out = false;
  std::string output;
  std::string errors;
};

// Whether process `pid` has ended (gone, or a zombie that whoever
// inherited it has not reaped yet), waiting at most `seconds`.
bool ends_within(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && line.compare(name_end, 3, ") Z") == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct InterpreterEnd : ::testing::Test {
  TempDir data;
  TempDir work;
  TempDir capture;

  void SetUp() override {
    for (const char* name : {"A.ARJ", "B.LZH", "C.ZIP", "D.GIF", "E.TXT"}) data.write(name, "x");
  }
  std::string target() const { return upper_ascii(data.path()); }
  std::string five_lines() const {
    std::string text;
    for (const char* name : {"A.ARJ", "B.LZH", "C.ZIP", "D.GIF", "E.TXT"})
      text += target() + "\\" + name + "\r\n";
    return text;
  }

  // kvl on `listed`, its interpreter the shell script `script` (kvlcmd's
  // path in $KVLCMD), started from a process that ignores `ignored`, in a
  // process group of its own when `own_group` (a stop it sends its group
  // then stops no test); killed after `seconds`.
  Started kvl(const std::string& script, std::initializer_list<int> ignored = {},
              bool own_group = false, std::vector<std::string> before = {},
              const std::string& listed = "", int seconds = 30) {
    work.write_executable("interp", "#!/bin/sh\nKVLCMD='" + kKvlcmd + "'\n" + script);
    std::vector<std::string> argv = std::move(before);
    argv.push_back(kKvl);
    argv.push_back(listed.empty() ? data.path() : listed);
    SanitizerLog sanitizers;
    std::vector<std::string> environment =
        sanitizers.environment({"PATH=/usr/bin:/bin", "LANG=C", "COMSPEC=" + (work / "interp")});
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(environment);
    const std::string output = capture / "stdout";
    const std::string errors = capture / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      for (int signal_number : ignored) ::sigaction(signal_number, &ignore, nullptr);
      if (own_group) ::setpgid(0, 0);
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::chdir(work.path().c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    Started started;
    EXPECT_GT(pid, 0);
    if (pid <= 0) return started;
    const std::optional<int> status = wait_for_child_until(
        pid, std::chrono::steady_clock::now() + std::chrono::seconds(seconds), started.timed_out);
    EXPECT_FALSE(started.timed_out) << "kvl did not end";
    if (status) started.status = exit_status_of(*status);
    sanitizers.check(kKvl, started.status);
    started.output = capture.read("stdout");
    started.errors = capture.read("stderr");
    return started;
  }
};

// Started with SIGCHLD ignored, kvl still learns how the interpreter
// ended: a listing complete, a killed interpreter, or one that exits 0
// after an interrupt reached its group are told apart as always.
TEST_F(InterpreterEnd, SeenWithTheChildSignalIgnoredAtTheStart) {
  const struct {
    const char* name;
    const char* script;
    int status;
  } cases[] = {
      {"whole", "exec \"$KVLCMD\" \"$@\"\n", 0},
      {"killed", "\"$KVLCMD\" \"$@\"; kill -KILL $$\n", 1},
      {"interrupted", "trap 'exit 0' INT; \"$KVLCMD\" \"$@\"; kill -INT 0; sleep 5\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((work / "DIRS.KVL").c_str());
    Started run = kvl(c.script, {SIGCHLD});
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.status == 0) {
      EXPECT_TRUE(run.output.ends_with(kDone)) << run.output;
      EXPECT_EQ(work.read("DIRS.KVL"), five_lines());
    } else {
      EXPECT_TRUE(run.output.ends_with(failure_screen(target()))) << run.output;
      EXPECT_FALSE(work.exists("DIRS.KVL"));
    }
  }
}

// A file-size limit that the list file passes: a write past it fails as
// on a full disk, with the failure screen and the reason, and no signal
// ends kvl; the interpreter, under the limit, still gets SIGXFSZ at its
// default.
TEST_F(InterpreterEnd, AFileSizeLimitFailsTheRunAndEndsNoProcess) {
  const std::string listed = data / std::string(60, 'L');
  ::mkdir(listed.c_str(), 0755);
  for (int i = 0; i < 800; ++i) std::ofstream(listed + "/F" + std::to_string(1000 + i) + ".ARJ");
  const std::string script =
      "grep '^SigIgn' /proc/$$/status >ignored\n"
      "exec \"$KVLCMD\" \"$@\"\n";
  Started run =
      kvl(script, {}, false, {"/bin/bash", "-c", "ulimit -f 40; exec \"$0\" \"$@\""}, listed);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(run.output.ends_with(failure_screen(upper_ascii(listed)))) << run.output;
  EXPECT_TRUE(run.errors.starts_with("kvl: Disk full (0000:")) << run.errors;
  EXPECT_TRUE(run.errors.ends_with(")\n")) << run.errors;
  const std::string ignored = work.read("ignored");
  ASSERT_GE(ignored.size(), 24u) << ignored;
  const unsigned long long mask = std::stoull(ignored.substr(8, 16), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << ignored;
}

// kvl killed while the interpreter runs: the interpreter's group is
// killed with it, so that nothing goes on to write the listing after kvl.
// Here the interpreter would only write once it is told to (after the
// test has seen it end, or given it long enough).
TEST_F(InterpreterEnd, KvlKilledTakesTheInterpretersGroupWithIt) {
  const std::string script =
      "echo $$ >interp.pid\n"
      "(until [ -e go ]; do sleep 0.01; done; echo late >helper.wrote) &\n"
      "kill -KILL $PPID\n"
      "until [ -e go ]; do sleep 0.01; done\n"
      "\"$KVLCMD\" \"$@\"\n";
  Started run = kvl(script);
  EXPECT_EQ(run.status, 128 + SIGKILL);
  const std::string pid = work.read("interp.pid");
  ASSERT_FALSE(pid.empty());
  const bool ended = ends_within(static_cast<pid_t>(std::stol(pid)), 10);
  EXPECT_TRUE(ended) << "the interpreter runs on after kvl";
  work.write("go");
  if (!ended) {
    ends_within(static_cast<pid_t>(std::stol(pid)), 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_FALSE(work.exists("DIRS.LST"));
  EXPECT_FALSE(work.exists("helper.wrote"));
}

// The interpreter stops itself (as a read of the terminal from the
// background or Ctrl-Z would), and kvl can't stop with it (SIGTSTP ignored
// at its start): the interpreter is made to go on, and the run ends as it
// would have.
TEST_F(InterpreterEnd, AStopKvlCannotFollowLetsTheInterpreterGoOn) {
  Started run = kvl("\"$KVLCMD\" \"$@\"; kill -TSTP $$; exit 0\n", {SIGTSTP}, true);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(work.read("DIRS.KVL"), five_lines());
}

// Something the interpreter started that has exited, unreaped, when the
// interpreter ends is no process left running; one still running fails
// the run and is killed.
TEST_F(InterpreterEnd, OnlyWhatIsStillRunningCountsAsLeftRunning) {
  // The interpreter forks a child that exits at once, waits until it has
  // (a zombie), and exits without reaping it.
  const std::string exited =
      "\"$KVLCMD\" \"$@\" || exit 1\n"
      "exec perl -e 'defined(my $p = fork) or exit 1; $p or exit 0;"
      " while (open(my $f, \"<\", \"/proc/$p/stat\")) { last if <$f> =~ /\\) Z /; } exit 0'\n";
  for (int run_number = 0; run_number < 100; ++run_number) {
    SCOPED_TRACE(run_number);
    Started run = kvl(exited);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
  }
  EXPECT_EQ(work.read("DIRS.KVL"), five_lines());

  Started run = kvl("\"$KVLCMD\" \"$@\"\nsleep 30 & echo $! >child.pid\nexit 0\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.output.ends_with(failure_screen(target()))) << run.output;
  EXPECT_EQ(run.errors, "kvl: Path/File access error (0000:0141)\n");
  const std::string child = work.read("child.pid");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(ends_within(static_cast<pid_t>(std::stol(child)), 10));
}

}  // namespace
}  // namespace kvl::e2e
