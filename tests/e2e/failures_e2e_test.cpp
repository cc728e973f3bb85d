// Failures of a run on the real host, one row each: the failure screen,
// exit status 1, and DIRS.LST and DIRS.KVL as the failing step leaves them.
// The interpreter named by COMSPEC is a shell script that makes the failure
// happen at a known step: a FIFO as DIRS.LST, fed once per pass, lets it act
// while a pass still holds the listing open, before that pass can end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos_names.h"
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

// Feeds the FIFO DIRS.LST one pass per action (after kvl's process id).
// Each action runs while its pass holds the listing open: the feeder holds
// the FIFO open for reading and writing (so kvl's opening, which never
// waits, finds a writer), waits until kvl has it open, writes the five
// lines, acts, and only then lets go, so that the pass reads to its end.
// "next" puts a new FIFO in the old one's place, held the same way, which
// the next pass's opening then finds. No process but the feeder may hold
// the FIFO (a timeout(1) around it would), or no pass would end.
const char kFeed[] =
    "#!/bin/sh\n"
    "kvl=$1; shift\n"
    "opened() { for f in /proc/$kvl/fd/*; do [ \"$f\" -ef /proc/$$/fd/3 ] && return 0; done; "
    "return 1; }\n"
    "for action in \"$@\"; do\n"
    "  tries=0; until opened; do tries=$((tries + 1)); [ $tries -gt 2000 ] && exit 1; sleep 0.01; "
    "done\n"
    "  cat five >&3\n"
    "  if [ \"$action\" = next ]; then\n"
    "    rm DIRS.LST; mkfifo DIRS.LST; exec 4<>DIRS.LST 3>&- 3<&4 4<&-\n"
    "  else\n"
    "    eval \"$action\"; exec 3>&-\n"
    "  fi\n"
    "done\n";

// The interpreter's parent is kvl; the first FIFO is held before it ends.
std::string feeding(const std::string& actions) {
  return "mkfifo DIRS.LST; exec 3<>DIRS.LST\n"
         "./feed $PPID " +
         actions + " </dev/null >/dev/null 2>&1 &\n";
}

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
    work.write_executable("feed", kFeed);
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
};

struct Row {
  const char* name;
  std::string script;
  std::optional<std::vector<std::string>> list_file;  // path lines; nullopt: not checked
  bool listing_stays;
  int progress;
};

TEST_F(KvlFailures, FailureRows) {
  const std::vector<std::string> arj_lzh(kFiveNames.begin(), kFiveNames.begin() + 2);
  const Row rows[] = {
      // The first opening: the interpreter wrote no listing.
      {"no_listing_written", "exit 0\n", std::nullopt, false, 0},
      {"empty_listing", ": >DIRS.LST\n", std::vector<std::string>{}, true, 1},
      // Reading /proc/self/mem from its start is an I/O error.
      {"read_error_at_the_first_read", "ln -s /proc/self/mem DIRS.LST\n",
       std::vector<std::string>{}, true, 1},
      {"listing_vanishes_before_pass_3", feeding("next 'rm DIRS.LST'"), arj_lzh, false, 2},
      {"read_error_in_pass_3", feeding("next 'rm DIRS.LST; ln -s /proc/self/mem DIRS.LST'"),
       arj_lzh, true, 3},
      // 1000 path lines of over 80 bytes: the full device fails the write
      // of the buffer during the ARJ pass, not at the close.
      {"write_error_during_a_pass", "ln -s /dev/full DIRS.KVL\ncat thousand >DIRS.LST\n",
       std::nullopt, true, 1},
      // The deletion finds a FIFO, no ordinary file.
      {"no_ordinary_listing_to_delete", feeding("next next next next :"), kFiveNames, true, 5},
      {"listing_gone_at_the_deletion", feeding("next next next next 'rm DIRS.LST'"), kFiveNames,
       false, 5},
      // Ended by a signal, the interpreter may have cut its listing short.
      {"interpreter_ended_by_a_signal", "cat five >DIRS.LST; kill -KILL $$\n", std::nullopt, true,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(work / "DIRS.LST");
    std::filesystem::remove_all(work / "DIRS.KVL");
    if (row.progress == 0) work.write("DIRS.KVL", "earlier");
    Outcome out = kvl(row.script);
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
  // the keyboard's signals, as a shell's background command does; then it
  // signals kvl, its parent. kvl passes the signal on to the interpreter's
  // whole group, waits for the interpreter, and ends by the signal, with
  // nothing of that group left running.
  for (const char* signal : {"INT", "QUIT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove_all(work / "DIRS.LST");
    std::filesystem::remove_all(work / "helper");
    const std::string script =
        "(trap '' INT QUIT; i=0; while [ $i -lt 100 ]; do echo x >>DIRS.LST; i=$((i + 1)); "
        "sleep 0.05; done) </dev/null >/dev/null 2>&1 &\n"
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
    ASSERT_FALSE(helper.empty());
    EXPECT_FALSE(running(helper.substr(0, helper.find('\n')))) << "the helper still runs";
    ::kill(std::stoi(helper), SIGKILL);
  }
}

TEST_F(KvlFailures, ANestedRunInTheSameDirectoryFailsAtOnce) {
  // The interpreter runs kvl in its own directory before it lists: that run
  // can't have the lock while the outer one holds it, and fails at once
  // rather than wait for ever; the outer run ends as it would have. In
  // another directory a nested run is a run like any other.
  work.mkdir("sub");
  // The nested runs' own interpreter (this script again) only lists.
  const std::string nested = "INNER=1 timeout 10 '" + kKvl + "' '" + listed + "'";
  const std::string script = "[ -n \"$INNER\" ] && exec cat '" + (work / "five") + "' >DIRS.LST\n" +
                             nested + " >nested.out; echo $? >nested.status\n" + "(cd sub && " +
                             nested + " >/dev/null; echo $? >../sub.status)\n" +
                             "cat five >DIRS.LST\n";
  Outcome out = kvl(script);
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_EQ(work.read("DIRS.KVL"), lines(kFiveNames));
  EXPECT_EQ(work.read("nested.status"), "1\n");
  EXPECT_TRUE(work.read("nested.out").ends_with(failure_screen(target())))
      << work.read("nested.out");
  EXPECT_EQ(work.read("sub.status"), "0\n");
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

// Failures that need a file system of their own: a mount namespace of the
// test's own, where a tiny file system and a busy DIRS.LST can be made.
bool can_mount() {
  TempDir probe;
  return run_captured({"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", "mount -t tmpfs tmpfs ."},
                      probe.path())
             .status == 0;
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
  // screen; the end step's close then writes it to the full device.
  Outcome out = kvl("ln -s /dev/full DIRS.KVL\nprintf 'A        ARJ\\r\\n   ' >DIRS.LST\n");
  EXPECT_EQ(out.status, 1);
  const std::string screen = failure_screen(target());
  ASSERT_NE(out.output.find(screen), std::string::npos) << out.output;
  std::string after = out.output.substr(out.output.find(screen) + screen.size());
  EXPECT_TRUE(after.starts_with("\r\nDisk full in line 400 of module KVL      at address 0000:"))
      << after;
  EXPECT_TRUE(after.ends_with("\r\n"));
  EXPECT_EQ(after.size(), 2 + 61 + 2u) << after;  // no key prompt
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

}  // namespace
}  // namespace kvl::e2e
