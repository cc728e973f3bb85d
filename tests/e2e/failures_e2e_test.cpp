// Failures of a run on the real host, one row each: the failure screen,
// exit status 1, and DIRS.LST and DIRS.KVL as the failing step leaves them.
// The interpreter named by COMSPEC is a shell script that makes the failure
// happen at a known step: file_gate holds one of kvl's openings of DIRS.LST
// while the script's action takes the listing away or replaces it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rules/dos_names.h"
#include "support/expected_text.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace kvl::e2e {
namespace {

const std::string kKvl = KVL_BINARY;

// One entry per pass, in pass order.
const std::string kFive =
    "A        ARJ\r\nB        LZH\r\nC        ZIP\r\nD        GIF\r\nE        TXT\r\n";
const std::vector<std::string> kFiveNames = {"A.ARJ", "B.LZH", "C.ZIP", "D.GIF", "E.TXT"};

// An interpreter that writes the five lines, then holds kvl's `count`-th
// opening of DIRS.LST (one per pass) until `action` has run: a pass then
// reads the file it opened, and what comes after finds what the action
// left. The interpreter's parent is kvl.
std::string acting_at_opening(int count, const std::string& action) {
  return "cat five >DIRS.LST\n'" FILE_GATE "' $PPID DIRS.LST open " + std::to_string(count) + " '" +
         action + "' || exit 99\n";
}

// Whether file_gate can hold an opening here (it needs CAP_SYS_ADMIN).
bool can_gate() {
  TempDir probe;
  probe.write("probe");
  return run_captured({FILE_GATE, "0", "probe", "open", "0", ":"}, probe.path()).status == 0;
}

// Failures that need a file system of their own: a mount namespace of the
// test's own, where a tiny file system and a busy DIRS.LST can be made.
bool can_mount() {
  TempDir probe;
  return run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", "mount -t tmpfs tmpfs ."},
                      probe.path())
             .status == 0;
}

struct Row {
  const char* name;
  std::string script;
  std::optional<std::vector<std::string>> list_file;  // path lines; nullopt: not checked
  bool listing_stays;
  int progress;
};

struct KvlFailures : ::testing::Test {
  TempDir data;
  TempDir work;
  std::string listed;  // a directory of a long name, so that path lines are long

  void SetUp() override {
    std::size_t room = 100 - data.path().size() - 1;
    listed = data / std::string(std::min<std::size_t>(room, 60), 'L');
    ::mkdir(listed.c_str(), 0755);
    work.write("five", kFive);
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "F" + std::to_string(1000000 + i) + " ARJ\r\n";
    work.write("thousand", thousand);
  }

  std::string target() const { return upper_ascii(listed); }
  std::string lines(const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names) text += target() + "\\" + name + "\r\n";
    return text;
  }
  std::string thousand_lines() const {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back("F" + std::to_string(1000000 + i) + ".ARJ");
    return lines(names);
  }

  // kvl on the long-named directory with `script` as its interpreter.
  Outcome kvl(const std::string& script, const std::vector<std::string>& argv_before = {}) {
    work.write_executable("interp", "#!/bin/sh\n" + script);
    std::vector<std::string> argv = argv_before;
    argv.push_back(kKvl);
    argv.push_back(listed);
    return run_captured(argv, work.path(), {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "interp")});
  }

  // Each row: the failure screen, status 1, and the run's files as the
  // failing step leaves them.
  // `before`: what kvl is started through.
  template <std::size_t N>
  void check_rows(const Row (&rows)[N], const std::vector<std::string>& before = {}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      std::filesystem::remove_all(work / "DIRS.LST");
      std::filesystem::remove_all(work / "DIRS.KVL");
      if (row.progress == 0) work.write("DIRS.KVL", "earlier");
      Outcome out = kvl(row.script, before);
      EXPECT_EQ(out.status, 1);
      EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
      EXPECT_EQ(progress_lines_in(out.output), row.progress);
      EXPECT_EQ(work.exists("DIRS.LST"), row.listing_stays);
      if (row.progress == 0) {
        EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
      } else if (row.list_file) {
        EXPECT_EQ(work.read("DIRS.KVL"), lines(*row.list_file));
      }
    }
  }
};

TEST_F(KvlFailures, FailureRows) {
  const Row rows[] = {
      // The first opening: the interpreter wrote no listing.
      {"no_listing_written", "exit 0\n", std::nullopt, false, 0},
      {"empty_listing", ": >DIRS.LST\n", std::vector<std::string>{}, true, 1},
      // 1000 path lines of over 80 bytes: the list file, which can take no
      // byte, fails the write of the buffer during the ARJ pass, not at the
      // close.
      {"write_error_during_a_pass", "cat thousand >DIRS.LST\n" + kListFileTakesNoByte, std::nullopt,
       true, 1},
      // Ended by a signal, the interpreter may have cut its listing short.
      {"interpreter_ended_by_a_signal", "cat five >DIRS.LST; kill -KILL $$\n", std::nullopt, true,
       0},
  };
  check_rows(rows, kFileSizeSignalIgnoredPiped);
}

// Reading kvl's own /proc/PID/mem from its start is an I/O error: it is
// bound onto DIRS.LST, a regular file, in a mount namespace of the run's
// own.
const std::vector<std::string> kInMountNamespace = {"/usr/bin/unshare", "-m", "--"};

TEST_F(KvlFailures, ReadErrorAtTheFirstRead) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here (needs root and unshare -m)";
  const Row rows[] = {{"read_error_at_the_first_read",
                       ": >DIRS.LST && mount --bind /proc/$PPID/mem DIRS.LST\n",
                       std::vector<std::string>{}, true, 1}};
  check_rows(rows, kInMountNamespace);
}

// Failures at a later step of the passes: an opening of DIRS.LST is held
// while the listing is taken away or replaced.
TEST_F(KvlFailures, FailureRowsAtALaterPass) {
  if (!can_gate()) GTEST_SKIP() << "file_gate can't watch a file here (it needs CAP_SYS_ADMIN)";
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here (needs root and unshare -m)";
  const std::vector<std::string> arj_lzh(kFiveNames.begin(), kFiveNames.begin() + 2);
  const Row rows[] = {
      {"listing_vanishes_before_pass_3", acting_at_opening(2, "rm DIRS.LST"), arj_lzh, false, 2},
      {"read_error_in_pass_3", acting_at_opening(2, "mount --bind /proc/$GATE_PID/mem DIRS.LST"),
       arj_lzh, true, 3},
      // The deletion finds a directory: refused.
      {"directory_at_the_deletion", acting_at_opening(5, "rm DIRS.LST; mkdir DIRS.LST"), kFiveNames,
       true, 5},
      {"listing_gone_at_the_deletion", acting_at_opening(5, "rm DIRS.LST"), kFiveNames, false, 5},
  };
  check_rows(rows, kInMountNamespace);
}

// Whether process `pid` still runs two seconds on (a zombie, ended but not
// waited for, has stopped for good; a signal sent takes a moment to end it).
bool running(const std::string& pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t state = text.rfind(") ");
    if (state == std::string::npos || text[state + 2] == 'Z' || text[state + 2] == 'X')
      return false;
    if (std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(KvlFailures, SignalsSentToKvlReachEveryProcessTheInterpreterStarted) {
  // The interpreter starts a helper that keeps writing DIRS.LST and ignores
  // the keyboard's signals, as a shell's background command does, and the
  // hang-up and SIGTERM, as under nohup; then it signals kvl, its parent.
  // kvl passes the signal on to the interpreter's whole group, waits for
  // the interpreter (which the signal ends, or which catches it and exits),
  // and ends by the signal, with nothing of that group left running.
  for (const char* interpreter_trap : {"", "trap 'exit 0' INT QUIT TERM HUP; "}) {
    for (const char* signal : {"INT", "QUIT", "TERM", "HUP"}) {
      SCOPED_TRACE(std::string(interpreter_trap) + signal);
      std::filesystem::remove_all(work / "DIRS.LST");
      std::filesystem::remove_all(work / "helper");
      const std::string script =
          std::string(interpreter_trap) +
          "(trap '' INT QUIT HUP TERM; i=0; while [ $i -lt 100 ]; do echo x >>DIRS.LST; "
          "i=$((i + 1)); sleep 0.05; done) </dev/null >/dev/null 2>&1 &\n"
          "echo $! >helper\n"
          "cat five >>DIRS.LST; kill -" +
          std::string(signal) + " $PPID; wait\n";
      Outcome out = kvl(script);
      const int number = std::string(signal) == "INT"    ? SIGINT
                         : std::string(signal) == "QUIT" ? SIGQUIT
                         : std::string(signal) == "TERM" ? SIGTERM
                                                         : SIGHUP;
      EXPECT_EQ(out.status, 128 + number) << out.output;
      const std::string helper = work.read("helper");
      EXPECT_FALSE(helper.empty()) << "no helper started";
      if (helper.empty()) continue;
      EXPECT_FALSE(running(helper.substr(0, helper.find('\n')))) << "the helper still runs";
      ::kill(std::stoi(helper), SIGKILL);
    }
  }
}

// Signals sent to kvl while the interpreter waits in a state of its own:
// stopped, it is continued so that it acts on the signal passed on (here
// its trap), rather than kvl waiting for ever; given two signals, kvl ends
// by the first. (timeout(1) ends a run that hangs, by SIGKILL.)
TEST_F(KvlFailures, SignalsToKvlReachAStoppedInterpreterAndTheFirstCounts) {
  const std::string kTaken =
      "while grep -Eq '^(SigPnd|ShdPnd):.*[1-9a-f]' /proc/$PPID/status; do sleep 0.01; done; ";
  const struct {
    const char* name;
    std::string script;
    int status;
  } cases[] = {
      {"stopped", "trap 'exit 0' TERM; (sleep 0.1; kill -TERM $PPID) & kill -STOP $$\n",
       128 + SIGTERM},
      // The second once kvl has taken the first (of two pending, the lower
      // number comes first).
      {"two_signals", "trap '' TERM INT; kill -TERM $PPID; " + kTaken + "kill -INT $PPID\n",
       128 + SIGTERM},
      {"two_signals_the_other_way",
       "trap '' TERM INT; kill -INT $PPID; " + kTaken + "kill -TERM $PPID\n", 128 + SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out = kvl("cat five >DIRS.LST; " + c.script, {"/usr/bin/timeout", "-k", "1", "5"});
    EXPECT_EQ(out.status, c.status) << out.output;
  }
}

TEST_F(KvlFailures, AnInterpreterThatLeavesItsListingInWritingFails) {
  // The listing is written by a job in the background, and the interpreter
  // exits: what kvl would read may be cut, so the run fails, and the job,
  // still in the interpreter's group, is ended with it: nothing writes
  // DIRS.LST after kvl.
  const std::string script =
      "(i=0; while [ $i -lt 40 ]; do echo \"F$i      ZIP\" >>DIRS.LST; i=$((i + 1)); "
      "sleep 0.01; done; echo ended >job.ended) </dev/null >/dev/null 2>&1 &\n"
      "sleep 0.05; exit 0\n";
  Outcome out = kvl(script);
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(progress_lines_in(out.output), 0);
  EXPECT_EQ(work.read("DIRS.KVL"), "");
  const std::string listing = work.read("DIRS.LST");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(work.read("DIRS.LST"), listing);
  EXPECT_FALSE(work.exists("job.ended"));
}

TEST_F(KvlFailures, ANestedRunInTheSameDirectoryFailsAtOnce) {
  // The interpreter runs kvl in its own directory before it lists, with its
  // environment as it is, wiped, or without the run's mark: that run can't
  // have the lock while the outer one holds it, and fails at once rather
  // than wait for ever; the outer run ends as it would have. In another
  // directory a nested run is a run like any other.
  work.mkdir("sub");
  for (const char* environment : {"", "env -i ", "env -u KVL_RUN_LOCK "}) {
    SCOPED_TRACE(environment);
    std::filesystem::remove(work / "nested.status");
    // The nested runs' own interpreter (this script again) only lists.
    const std::string nested = "INNER=1 " + std::string(environment) + "/usr/bin/timeout 5 '" +
                               kKvl + "' '" + listed + "'";
    const std::string script = "[ -n \"$INNER\" ] && exec cat '" + (work / "five") +
                               "' >DIRS.LST\n" + nested + " >nested.out; echo $? >nested.status\n" +
                               "(cd sub && INNER=1 '" + kKvl + "' '" + listed +
                               "' >/dev/null; echo $? >../sub.status)\n" + "cat five >DIRS.LST\n";
    Outcome out = kvl(script);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(work.read("DIRS.KVL"), lines(kFiveNames));
    EXPECT_EQ(work.read("nested.status"), "1\n");
    EXPECT_TRUE(work.read("nested.out").ends_with(failure_screen(target())))
        << work.read("nested.out");
    EXPECT_EQ(work.read("sub.status"), "0\n");
  }
}

TEST_F(KvlFailures, ACurrentDirectoryThatCannotBeReadIsAFailure) {
  // Written but not read (-wx): the lock's directory can't be opened. The
  // run is refused, never left unlocked to mix with another one there.
  // Root reads any directory: the run is then made as nobody.
  std::vector<std::string> as;
  if (::geteuid() == 0) {
    as = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (!std::filesystem::exists(as[0])) GTEST_SKIP() << "no setpriv to run as nobody";
  }
  TempDir place;
  ::chmod(place.path().c_str(), 0755);
  const std::string current = place / "current";
  ::mkdir(current.c_str(), 0333);
  ::chmod(current.c_str(), 0333);
  work.write_executable("interp", "#!/bin/sh\ncat '" + (work / "five") + "' >DIRS.LST\n");
  ::chmod(work.path().c_str(), 0755);
  ::chmod(data.path().c_str(), 0755);
  std::vector<std::string> argv = as;
  argv.push_back(kKvl);
  argv.push_back(listed);
  Outcome out = run_captured(argv, current, {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "interp")});
  ::chmod(current.c_str(), 0755);
  EXPECT_EQ(out.status, 1) << out.output;
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_FALSE(std::filesystem::exists(current + "/DIRS.KVL"));
  EXPECT_FALSE(std::filesystem::exists(current + "/DIRS.LST"));
}

TEST_F(KvlFailures, DiskFillsDuringAPass) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here";
  // 32 KiB of room, 14 KB of it for the listing: the ARJ pass's first write
  // of the list file's buffer is cut short, and the rest of it is lost.
  TempDir disk;  // the current directory of the run, a tmpfs in the namespace
  work.write_executable("interp", "#!/bin/sh\ncat '" + (work / "thousand") + "' >DIRS.LST\n");
  // What the run leaves is copied out before the namespace and its tmpfs go.
  const std::string script =
      "mount -t tmpfs -o size=32k tmpfs \"$1\" && cd \"$1\" || exit 99\n"
      "\"$2\" \"$3\"; status=$?\n"
      "cp DIRS.KVL \"$4\"/kept.kvl; [ -e DIRS.LST ] && touch \"$4\"/listing-stayed\n"
      "exit $status\n";
  Outcome out = run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", script, "sh",
                              disk.path(), kKvl, listed, work.path()},
                             work.path(), {"PATH=/usr/bin:/bin", "COMSPEC=" + (work / "interp")});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(progress_lines_in(out.output), 1);
  EXPECT_TRUE(work.exists("listing-stayed"));
  std::string list_file = work.read("kept.kvl");
  EXPECT_FALSE(list_file.empty());
  EXPECT_LT(list_file.size(), 64u * 1024);
  EXPECT_TRUE(thousand_lines().starts_with(list_file));
}

TEST_F(KvlFailures, DeletionRefused) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here";
  // DIRS.LST bound onto itself is a mount point: unlinking it is refused.
  Outcome out = kvl("cat five >DIRS.LST && mount --bind DIRS.LST DIRS.LST\n",
                    {"/usr/bin/unshare", "-m", "--"});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(progress_lines_in(out.output), 5);
  EXPECT_EQ(work.read("DIRS.KVL"), lines(kFiveNames));
  EXPECT_TRUE(work.exists("DIRS.LST"));
}

TEST_F(KvlFailures, LastResortOnRedirectedOutput) {
  // One ARJ line waits in the buffer when only blanks are left: the failure
  // screen; the end step's close then writes it to the list file, which
  // takes no byte.
  Outcome out = kvl("printf 'A        ARJ\\r\\n   ' >DIRS.LST\n" + kListFileTakesNoByte,
                    kFileSizeSignalIgnoredPiped);
  EXPECT_EQ(out.status, 1);
  const std::string screen = failure_screen(target());
  ASSERT_NE(out.output.find(screen), std::string::npos) << out.output;
  std::string after = out.output.substr(out.output.find(screen) + screen.size());
  // The code position is the one the DOS build shows for the same place.
  EXPECT_EQ(after,
            "\r\nPath/File access error in line 400 of module KVL      at address 0000:0102\r\n")
      << "no key prompt";
  EXPECT_TRUE(work.exists("DIRS.LST"));
}

TEST_F(KvlFailures, UnwritableStandardOutputDoesNotEndTheRun) {
  // The default interpreter lists the directory; every line kvl writes is
  // lost, into a closed pipe or a full device.
  std::ofstream(listed + "/NEWS.TXT") << "x";
  EXPECT_EQ(run_into_closed_pipe({kKvl, listed}, work.path()), 0);
  EXPECT_EQ(work.read("DIRS.KVL"), lines({"NEWS.TXT"}));
  EXPECT_FALSE(work.exists("DIRS.LST"));

  std::filesystem::remove(work / "DIRS.KVL");
  Outcome out =
      run_captured({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", kKvl, listed}, work.path());
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(work.read("DIRS.KVL"), lines({"NEWS.TXT"}));
  EXPECT_FALSE(work.exists("DIRS.LST"));
}

// Faults that ended in "Done" with a cut, empty or foreign list, in a hang,
// or in a user's file lost, one row each. Every run is killed after 20 s:
// a hang fails its row rather than holding the suite.
struct Fault {
  const char* name;
  std::string setup;                   // run by sh in the current directory first
  std::string interpreter;             // a script; empty: the default interpreter
  std::vector<std::string> arguments;  // kvl's; empty: the listed directory
  bool done;                           // "Done" and status 0, else the failure screen
  // Files of the current directory afterwards and their content; an empty
  // optional: the file is not there.
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

TEST_F(KvlFailures, FaultsNeverEndInACutOrForeignList) {
  std::ofstream(listed + "/NEWS.TXT") << "x";
  const std::string kvlcmd = std::filesystem::path(kKvl).parent_path() / "kvlcmd";
  const std::string news = lines({"NEWS.TXT"});
  const std::string slashes(131000, '/');
  // A path walk needs a descriptor per directory on the way: at 7 of them
  // kvlcmd can still open its listing, not walk to the listed directory.
  const std::string short_of_descriptors = "ulimit -n 7 && exec '" + kvlcmd + "' \"$@\"\n";
  // An idle writer holds the FIFO open: a reader of it would wait for ever.
  const std::string idle_writer =
      "mkfifo DIRS.LST && { sleep 30 3<>DIRS.LST </dev/null >/dev/null 2>&1 & echo $! >writer; }\n";
  const Fault faults[] = {
      {"fifo_listing_held_by_an_idle_writer",
       idle_writer,
       "",
       {},
       true,
       {{"DIRS.KVL", news}, {"DIRS.LST", std::nullopt}}},
      {"interpreter_leaves_a_fifo_held_by_an_idle_writer",
       "",
       "rm -f DIRS.LST; " + idle_writer,
       {},
       false,
       {{"DIRS.KVL", "earlier"}}},
      {"interpreter_short_of_descriptors", "", short_of_descriptors, {}, false, {{"DIRS.LST", ""}}},
      {"earlier_listing_beside_a_case_twin",
       "printf old >DIRS.LST; printf mine >Dirs.Lst",
       "",
       {},
       true,
       {{"DIRS.KVL", news}, {"DIRS.LST", std::nullopt}, {"Dirs.Lst", "mine"}}},
      {"case_twins_of_the_listing_alone",
       "printf one >dirs.lst; printf two >Dirs.Lst",
       "",
       {},
       true,
       {{"DIRS.KVL", news}, {"dirs.lst", "one"}, {"Dirs.Lst", "two"}}},
      {"case_twin_of_the_list_file_alone",
       "printf mine >dirs.kvl",
       "",
       {},
       true,
       {{"DIRS.KVL", news}, {"dirs.kvl", "mine"}}},
      // Far past the longest full path: the path check ends at once.
      {"path_of_half_a_megabyte_of_separators",
       "",
       "",
       {slashes, slashes, slashes, slashes},
       false,
       {{"DIRS.KVL", "earlier"}}},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    for (const char* name : {"DIRS.LST", "DIRS.KVL", "Dirs.Lst", "dirs.lst", "dirs.kvl"})
      std::filesystem::remove_all(work / name);
    if (!fault.done) work.write("DIRS.KVL", "earlier");
    // A case whose setup fails is reported, and the next case still runs.
    const int setup = run_captured({"/bin/sh", "-c", fault.setup}, work.path()).status;
    EXPECT_EQ(setup, 0) << "setup: " << fault.setup;
    if (setup != 0) continue;
    std::vector<std::string> argv = {"/usr/bin/timeout", "-s", "KILL", "20", kKvl};
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (!fault.interpreter.empty()) {
      work.write_executable("interp", "#!/bin/sh\n" + fault.interpreter);
      env.push_back("COMSPEC=" + (work / "interp"));
    }
    if (fault.arguments.empty()) {
      argv.push_back(listed);
    } else {
      argv.insert(argv.end(), fault.arguments.begin(), fault.arguments.end());
    }
    Outcome out = run_captured(argv, work.path(), env);
    if (work.exists("writer")) {
      ::kill(std::stoi(work.read("writer")), SIGKILL);
      std::filesystem::remove(work / "writer");
    }
    if (fault.done) {
      EXPECT_EQ(out.status, 0);
      EXPECT_TRUE(out.output.ends_with(kProgress + kDone)) << out.output;
    } else {
      EXPECT_EQ(out.status, 1);
      EXPECT_NE(out.output.find("KVL Error --> "), std::string::npos) << out.output;
    }
    for (const auto& [name, content] : fault.files) {
      SCOPED_TRACE(name);
      EXPECT_EQ(work.exists(name), content.has_value());
      if (content && work.exists(name)) {
        EXPECT_EQ(work.read(name), *content);
      }
    }
  }
}

// kvlcmd itself: no listing that could pass for a whole one. Only "no such
// entry" is "File not found".
TEST_F(KvlFailures, KvlcmdShortOfDescriptorsWritesNothing) {
  const std::string kvlcmd = std::filesystem::path(kKvl).parent_path() / "kvlcmd";
  Outcome out = run_captured(
      {"/bin/sh", "-c", "exec 2>ERR; ulimit -n 7; \"$0\" /C \"DIR $1 >OUT.LST\"; echo $?", kvlcmd,
       listed},
      work.path());
  EXPECT_EQ(out.output, "1\n");
  EXPECT_EQ(work.read("OUT.LST"), "");
  EXPECT_EQ(work.read("ERR"), "Path/File access error\r\n");
}

// Standard error redirected: one line says why the run failed, beside the
// failure screen on standard output; a working run writes nothing there.
TEST_F(KvlFailures, TheReasonReachesARedirectedStandardError) {
  struct Case {
    const char* name;
    std::string comspec;
    std::string target;
    std::string errors;
  };
  const std::string missing = work / "NOSUCH";
  const Case cases[] = {
      {"no_such_directory", "", listed + "/NOPE", "kvl: File not found (0000:0013)\n"},
      {"no_interpreter", "COMSPEC=" + missing, listed, "kvl: File not found (0000:0112)\n"},
      {"working_run", "", listed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C"};
    if (!c.comspec.empty()) environment.push_back(c.comspec);
    Outcome out = run_captured({"/bin/sh", "-c", "exec 2>ERR; exec \"$0\" \"$1\"", kKvl, c.target},
                               work.path(), environment);
    EXPECT_EQ(out.status, c.errors.empty() ? 0 : 1) << out.output;
    EXPECT_EQ(work.read("ERR"), c.errors);
  }
}

// kvl itself short of descriptors, at every limit from the fewest it starts
// with up to more than it needs: a whole list and "Done", or the failure
// screen with the earlier DIRS.KVL kept; never a cut list reported as done.
TEST_F(KvlFailures, ShortOfDescriptorsEndsDoneOrOnTheFailureScreen) {
  std::ofstream(listed + "/NEWS.TXT") << "x";
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  // Under UndefinedBehaviorSanitizer the vptr check is suppressed here, and
  // only here: it finds out whether it may read an object's type by
  // writing it into a pipe of its own, and with no descriptor left for the
  // pipe it reports a live, fully constructed File, Lock or PosixSystem as
  // not of its type ("invalid vptr", "memory cannot be printed"). The
  // report is false; kvl runs here at exactly those limits. Every other
  // check stays on.
  TempDir suppressions;
  if (const char* options = std::getenv("UBSAN_OPTIONS")) {
    suppressions.write("ubsan.supp", "vptr:*\n");
    env.push_back(std::string("UBSAN_OPTIONS=") + options +
                  ":suppressions=" + (suppressions / "ubsan.supp"));
  }
  int done = 0;
  int failed = 0;
  // kvl gets standard input, output and error alone, whatever the test
  // program was given itself, then the limit.
  const std::string script =
      "for fd in /proc/self/fd/*; do fd=${fd##*/}; [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; "
      "done\n"
      "ulimit -n \"$0\" && exec \"$@\"\n";
  for (int limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE(limit);
    work.write("DIRS.KVL", "earlier");
    std::filesystem::remove(work / "DIRS.LST");
    Outcome out = run_captured({"/bin/bash", "-c", script, std::to_string(limit), kKvl, listed},
                               work.path(), env);
    if (out.status == 0) {
      ++done;
      EXPECT_TRUE(out.output.ends_with(kProgress + kDone)) << out.output;
      EXPECT_EQ(work.read("DIRS.KVL"), lines({"NEWS.TXT"}));
      EXPECT_FALSE(work.exists("DIRS.LST"));
    } else {
      ++failed;
      EXPECT_EQ(out.status, 1);
      EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
      EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
    }
  }
  // The limits reach from runs that fail to runs that go through.
  EXPECT_GT(failed, 0);
  EXPECT_GT(done, 0);
}

// A full disk while kvlcmd writes the listing: it leaves none and says so
// by its status, so the run fails before the passes, and the earlier
// DIRS.KVL stays as it was. A 64 KiB tmpfs as the current directory, a
// 32 KiB DIRS.KVL from an earlier run and a listing of 1,200 entries
// (47 KB), at each level of free space short of the listing.
TEST_F(KvlFailures, FullDiskWhileTheListingIsWritten) {
  if (!can_mount()) GTEST_SKIP() << "no mount namespace here (needs root and unshare -m)";
  TempDir many;
  for (int i = 0; i < 1200; ++i) many.write("F" + std::to_string(1000 + i) + ".TXT", "x");
  TempDir disk;
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" && cd \"$1\" || exit 99\n"
      "head -c 32768 /dev/zero >DIRS.KVL\n"
      "head -c $((32768 - $5 * 1024)) /dev/zero >fill\n"
      "\"$2\" \"$3\" >\"$4/screen\"; status=$?\n"
      "cp DIRS.KVL \"$4/kept.kvl\"; [ -e DIRS.LST ] && cp DIRS.LST \"$4/kept.lst\"\n"
      "exit $status\n";
  for (int free_kib : {0, 4, 8, 12, 16, 20, 24, 28}) {
    SCOPED_TRACE(free_kib);
    std::filesystem::remove(work / "kept.lst");
    Outcome out =
        run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", script, "sh", disk.path(),
                      kKvl, many.path(), work.path(), std::to_string(free_kib)},
                     work.path());
    std::string screen = work.read("screen");
    EXPECT_EQ(out.status, 1) << screen;
    EXPECT_TRUE(screen.ends_with(failure_screen(upper_ascii(many.path())))) << screen;
    EXPECT_EQ(progress_lines_in(screen), 0);
    EXPECT_TRUE(work.read("kept.kvl") == std::string(32768, '\0')) << "the earlier list changed";
    EXPECT_EQ(work.read("kept.lst"), "");
  }
}

}  // namespace
}  // namespace kvl::e2e
