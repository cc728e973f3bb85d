// The run's own files under faults a user's scripts meet: FIFOs that would
// hang an opening, links a neighbour made to have the run write elsewhere,
// a listing kept from an earlier run, several runs at once in one
// directory, a directory that can't be read, an empty component.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "rules/dos_names.h"
#include "support/expected_text.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kKvl = KVL_BINARY;
const std::string kKvlcmd = fs::path(KVL_BINARY).parent_path() / "kvlcmd";

// Runs without the privileges that read and delete anything: root keeps
// its user but drops every capability. Empty when the test runs as a user.
std::vector<std::string> unprivileged() {
  if (::geteuid() != 0) return {};
  return {"/usr/bin/setpriv", "--inh-caps=-all", "--bounding-set=-all", "--"};
}

struct RunFiles : ::testing::Test {
  TempDir data;  // the directory listed: A.ZIP
  TempDir work;  // the current directory of the run

  void SetUp() override { data.write("A.ZIP", "x"); }

  std::string target() const { return upper_ascii(data.path()); }
  void interpreter(const std::string& script) const {
    work.write_executable("interp", "#!/bin/sh\n" + script);
  }
  // kvl on `path`, with the script above as its interpreter if `own`.
  Outcome kvl(const std::string& path, bool own,
              const std::vector<std::string>& before = {}) const {
    std::vector<std::string> argv = before;
    argv.push_back(kKvl);
    argv.push_back(path);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    if (own) env.push_back("COMSPEC=" + (work / "interp"));
    return run_captured(argv, work.path(), env);
  }
};

// Opening DIRS.KVL never waits for a FIFO's partner, and no FIFO or device
// is read as the listing: the first opening fails. (A FIFO DIRS.LST there
// before the run is deleted with any earlier listing.)
TEST_F(RunFiles, FifosAndDevicesEndOnTheFailureScreenAtOnce) {
  struct Case {
    const char* name;
    bool list_fifo;      // DIRS.KVL a FIFO before the run (default interpreter)
    const char* script;  // else: the interpreter leaves DIRS.LST so
  };
  const Case cases[] = {
      {"list_file_is_a_fifo", true, nullptr},
      {"interpreter_leaves_a_fifo", false, "rm -f DIRS.LST; mkfifo DIRS.LST\n"},
      {"interpreter_leaves_an_endless_device", false, "ln -s /dev/zero DIRS.LST\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work / "DIRS.KVL");
    fs::remove(work / "DIRS.LST");
    if (c.list_fifo && ::mkfifo((work / "DIRS.KVL").c_str(), 0644) != 0) {
      ADD_FAILURE() << "no FIFO made";
      continue;
    }
    if (c.script) interpreter(c.script);
    // A run that waits is killed after 10 s rather than holding the suite,
    // and a killed run fails the status check.
    Outcome out = kvl(data.path(), c.script != nullptr, {"/usr/bin/timeout", "-s", "KILL", "10"});
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
    EXPECT_EQ(progress_lines_in(out.output), 0);
  }
}

// No run writes, empties or deletes anything through a symbolic link, and
// the list goes into nothing but a regular file: in a directory others can
// write, a link or a FIFO named DIRS.KVL or DIRS.LST, there before the run
// or put there while the interpreter runs, ends on the failure screen and
// what it names is untouched.
TEST_F(RunFiles, NothingIsWrittenThroughALinkOrIntoAFifo) {
  struct Kind {
    const char* name;
    const char* target;  // of the link; null: a FIFO an idle reader holds
  };
  const Kind kinds[] = {
      {"link_to_a_file", "PRECIOUS"},
      {"dangling_link", "NOWHERE"},
      {"link_to_a_directory", "FOLDER"},
      {"fifo_held_by_an_idle_reader", nullptr},
  };
  enum class When { ListFileBefore, ListingBefore, ListingMeanwhile };
  const When whens[] = {When::ListFileBefore, When::ListingBefore, When::ListingMeanwhile};
  work.write("PRECIOUS", "keep me");
  work.mkdir("FOLDER");
  for (const Kind& kind : kinds) {
    for (When when : whens) {
      // A FIFO DIRS.LST kept from an earlier run is deleted like any listing.
      if (!kind.target && when == When::ListingBefore) continue;
      const std::string name = when == When::ListFileBefore ? "DIRS.KVL" : "DIRS.LST";
      SCOPED_TRACE(std::string(kind.name) + " as " + name +
                   (when == When::ListingMeanwhile ? ", made by the interpreter" : ""));
      fs::remove(work / "DIRS.KVL");
      fs::remove(work / "DIRS.LST");
      // Made beside the run's file, then renamed to it: where the
      // interpreter makes it, kvl has deleted any earlier listing.
      const std::string made = when == When::ListingMeanwhile ? "MADE" : name;
      std::string setup = kind.target ? "ln -s " + std::string(kind.target) + " " + made
                                      : "mkfifo " + made + " && { sleep 30 3<>" + made +
                                            " </dev/null >/dev/null 2>&1 & echo $! >reader; }";
      ASSERT_EQ(run_captured({"/bin/sh", "-c", setup}, work.path()).status, 0);
      const bool own = when == When::ListingMeanwhile;
      if (own) interpreter("mv MADE DIRS.LST\nexec '" + kKvlcmd + "' \"$@\"\n");
      Outcome out = kvl(data.path(), own, {"/usr/bin/timeout", "-s", "KILL", "10"});
      if (work.exists("reader")) {
        ::kill(std::stoi(work.read("reader")), SIGKILL);
        fs::remove(work / "reader");
      }
      EXPECT_EQ(out.status, 1);
      EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
      if (kind.target) {
        std::error_code no_link;
        EXPECT_EQ(fs::read_symlink(work / name, no_link), kind.target);
      } else {
        EXPECT_TRUE(fs::is_fifo(work / name));
      }
      EXPECT_EQ(work.read("PRECIOUS"), "keep me");
      EXPECT_FALSE(work.exists("NOWHERE"));
      EXPECT_TRUE(fs::is_empty(work / "FOLDER"));
    }
  }
}

TEST_F(RunFiles, ListingKeptFromAnEarlierRunIsNeverRead) {
  // The interpreter writes nothing: the run fails at the listing's first
  // opening, and an earlier DIRS.KVL stays.
  work.write("DIRS.LST", "OLD      ZIP\r\n");
  work.write("DIRS.KVL", "earlier");
  interpreter("exit 0\n");
  Outcome out = kvl(data.path(), true);
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_FALSE(work.exists("DIRS.LST"));
  EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
}

TEST_F(RunFiles, ListingThatCannotBeDeletedFailsBeforeTheInterpreter) {
  // A read-only DIRS.LST in a directory where nothing may be deleted: the
  // interpreter could not overwrite it either, and kvl would read it into
  // the DIRS.KVL that is there.
  work.write("DIRS.LST", "OLD      ZIP\r\n");
  ::chmod((work / "DIRS.LST").c_str(), 0444);
  work.write("DIRS.KVL", "earlier");
  ::chmod(work.path().c_str(), 0555);
  Outcome out = kvl(data.path(), false, unprivileged());
  ::chmod(work.path().c_str(), 0755);
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(progress_lines_in(out.output), 0);
  EXPECT_EQ(work.read("DIRS.LST"), "OLD      ZIP\r\n");
  EXPECT_EQ(work.read("DIRS.KVL"), "earlier");
}

// Runs started together in one directory, each on its own target, take
// turns. The interpreter first copies DIRS.KVL aside: what the run before
// it left, whole; and it dawdles, so that runs without the lock overlap.
TEST_F(RunFiles, RunsInOneDirectoryTakeTurns) {
  constexpr int kRuns = 8;
  std::vector<std::string> targets;
  std::vector<std::string> lists;
  for (int run = 0; run < kRuns; ++run) {
    std::string name = "D" + std::to_string(run);
    data.mkdir(name);
    std::string list;
    for (const char* extension : {"ARJ", "ZIP", "TXT"}) {
      std::string file = "F" + std::to_string(run) + "." + extension;
      data.write(name + "/" + file, "x");
      list += upper_ascii(data / name) + "\\" + file + "\r\n";
    }
    targets.push_back(data / name);
    lists.push_back(list);
  }
  interpreter("[ -e DIRS.KVL ] && cp DIRS.KVL \"kept.$$\"\nsleep 0.05\nexec '" + kKvlcmd +
              "' \"$@\"\n");

  std::vector<Outcome> outcomes(kRuns);
  std::vector<std::thread> runs;
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([&, run] { outcomes[run] = kvl(targets[run], true); });
  }
  for (std::thread& run : runs) run.join();

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(outcomes[run].status, 0);
    EXPECT_TRUE(outcomes[run].output.ends_with(kProgress + kDone)) << outcomes[run].output;
  }
  // Every run's list, whole, once: the last in DIRS.KVL, the others as the
  // next run found them.
  std::vector<std::string> found = {work.read("DIRS.KVL")};
  for (const auto& entry : fs::directory_iterator(work.path())) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("kept.")) found.push_back(work.read(name));
  }
  std::sort(found.begin(), found.end());
  std::sort(lists.begin(), lists.end());
  EXPECT_EQ(found, lists);
  EXPECT_FALSE(work.exists("DIRS.LST"));
}

// A directory that can't be read is not an empty one, nor is one that can
// be read but not searched (its "." and ".." can't be looked at).
TEST_F(RunFiles, UnreadableDirectoryFails) {
  const struct {
    const char* name;
    mode_t mode;
    bool empty;
  } cases[] = {
      {"UNREAD", 0, false},
      {"NOSEARCH", 0444, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string private_dir = data / c.name;
    data.mkdir(c.name);
    if (!c.empty) data.write(std::string(c.name) + "/B.ZIP", "x");
    ::chmod(private_dir.c_str(), c.mode);

    Outcome out = kvl(private_dir, false, unprivileged());
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(out.output.ends_with(failure_screen(upper_ascii(private_dir)))) << out.output;
    EXPECT_EQ(work.read("DIRS.LST"), "");
    EXPECT_EQ(work.read("DIRS.KVL"), "");

    // kvlcmd itself: its error on standard error, nothing in the listing.
    std::vector<std::string> argv = unprivileged();
    argv.insert(argv.end(), {"/bin/sh", "-c", "\"$0\" /C \"DIR $1 >OUT.LST\" 2>ERR; echo $?",
                             kKvlcmd, private_dir});
    Outcome listed = run_captured(argv, work.path());
    EXPECT_EQ(listed.output, "1\n");
    EXPECT_EQ(work.read("OUT.LST"), "");
    EXPECT_EQ(work.read("ERR"), "Permission denied\r\n");
    ::chmod(private_dir.c_str(), 0755);  // so that the directory can go
  }
}

// A listing the run may not read fails at its first opening, and says so.
TEST_F(RunFiles, AnUnreadableListingSaysPermissionDenied) {
  interpreter("'" + kKvlcmd + "' \"$@\" && chmod 0 DIRS.LST\n");
  std::vector<std::string> before = unprivileged();
  before.insert(before.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>ERR"});
  Outcome out = kvl(data.path(), true, before);
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(progress_lines_in(out.output), 0);
  EXPECT_EQ(work.read("ERR"), "kvl: Permission denied (0000:0106)\n");
}

// A DIRS.KVL that is another name of a user's file (ln ~/victim.txt
// DIRS.KVL) ends the run before it is emptied, and says why; kvlcmd
// refuses such a DIRS.LST as it refuses a link.
TEST_F(RunFiles, ARunFileWithAnotherNameIsNeverWritten) {
  work.write("VICTIM.TXT", "keep me");
  fs::create_hard_link(work / "VICTIM.TXT", work / "DIRS.KVL");
  Outcome out = kvl(data.path(), false, {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>ERR"});
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.ends_with(failure_screen(target()))) << out.output;
  EXPECT_EQ(work.read("VICTIM.TXT"), "keep me");
  EXPECT_EQ(work.read("ERR"), "kvl: Path/File access error (0000:0170)\n");

  fs::remove(work / "DIRS.KVL");
  fs::remove(work / "DIRS.LST");
  fs::create_hard_link(work / "VICTIM.TXT", work / "DIRS.LST");
  Outcome listed = run_captured({kKvlcmd, "/C", "DIR " + data.path() + " >DIRS.LST"}, work.path());
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.output, "File creation error\r\n");
  EXPECT_EQ(work.read("VICTIM.TXT"), "keep me");
}

// Short of descriptors at each step that opens one (the directory walk,
// the watcher's pipe, kvlcmd's listing, the run's files): the reason names
// it, never a mere access error.
TEST_F(RunFiles, TooFewDescriptorsSayWhy) {
  // UBSan's check of an object's type tests memory through a pipe: short
  // of descriptors, it reports sound objects as bad ones.
  if (std::getenv("UBSAN_OPTIONS") != nullptr)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  for (int limit = 4; limit <= 7; ++limit) {
    SCOPED_TRACE(limit);
    fs::remove(work / "DIRS.LST");
    // Only the standard streams are left open: the limit counts them alone.
    Outcome out = run_captured({"/bin/sh", "-c",
                                "exec 2>ERR 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; "
                                "exec prlimit --nofile=$0 \"$@\"",
                                std::to_string(limit), kKvl, data.path()},
                               work.path());
    EXPECT_EQ(out.status, 1);
    const std::string error = work.read("ERR");
    EXPECT_EQ(error.find("kvl: Too many open files (0000:0"),
              error.rfind('\n', error.size() - 2) + 1)
        << error;
  }
}

// The current directory removed before the run names it: no such path, not
// "Device unavailable" as for a drive that isn't there.
TEST_F(RunFiles, ARemovedCurrentDirectoryIsAPathNotFound) {
  work.mkdir("GONE");
  Outcome out =
      run_captured({"/bin/sh", "-c", "cd GONE && rmdir ../GONE && exec \"$0\" \"$1\" 2>../ERR",
                    kKvl, data.path()},
                   work.path());
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(work.read("ERR"), "kvl: Path not found (0000:0171)\n");
}

TEST_F(RunFiles, EmptyComponentFailsAfterTheCurrentDirectoryLine) {
  work.mkdir("SUB");
  std::string directory = "C:" + upper_ascii(work.path());
  std::replace(directory.begin(), directory.end(), '/', '\\');
  Outcome out = kvl("SUB//", false);
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(out.output.starts_with(directory + "\r\n")) << out.output;
  EXPECT_TRUE(out.output.ends_with(failure_screen("SUB//"))) << out.output;
  EXPECT_FALSE(work.exists("DIRS.LST"));
}

}  // namespace
}  // namespace kvl::e2e
