#include "listbuilder/run_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "listbuilder/failure_trap.h"
#include "platform/exit_status.h"
#include "support/expected_text.h"
#include "support/fake_system.h"
#include "support/test_console.h"

namespace kvl {
namespace {

const std::string kListing =
    "\r\n"
    " Volume in drive C has no label\r\n"
    " Directory of C:\\PCB\\PCBUTIL\r\n"
    "\r\n"
    ".            <DIR>     05-17-94   9:03a\r\n"
    "..           <DIR>     05-17-94   9:03a\r\n"
    "NEWS     TXT      4096 05-17-94   9:03a\r\n"
    "PACK     ZIP      1024 05-17-94   9:03a\r\n"
    "OLD      ARJ       100 05-17-94   9:03a\r\n"
    "DOCS     LZH       100 05-17-94   9:03a\r\n"
    "PIC      GIF       100 05-17-94   9:03a\r\n"
    "MORE     ARJ       100 05-17-94   9:03a\r\n"
    "        8 file(s)       5620 bytes\r\n"
    "                   123456789 bytes free\r\n";

// Each line is 24 or 25 bytes with its CR LF, 148 bytes in all. The failure cases cut this text to
// get the list file a broken run leaves.
const std::string kListFile =
    "C:\\PCB\\PCBUTIL\\OLD.ARJ\r\n"
    "C:\\PCB\\PCBUTIL\\MORE.ARJ\r\n"
    "C:\\PCB\\PCBUTIL\\DOCS.LZH\r\n"
    "C:\\PCB\\PCBUTIL\\PACK.ZIP\r\n"
    "C:\\PCB\\PCBUTIL\\PIC.GIF\r\n"
    "C:\\PCB\\PCBUTIL\\NEWS.TXT\r\n";

// A fake machine with C:\PCB\PCBUTIL and an interpreter that writes kListing.
struct Machine {
  FakeSystem system;
  // The interpreter reads this when it runs, not when the Machine is built, so a test may change
  // it at any time before run().
  std::string listing = kListing;

  // The child function keeps this Machine's address, so a Machine must stay where it was built: a
  // copy's interpreter would still read the first one's listing.
  Machine() {
    system.cwd = "WORK";
    system.search_results["/\\PCB\\PCBUTIL"] = {DosEntry{"PCBUTIL", true, 0, 0}};
    // An empty tail searches the current directory. It needs a match here, or the run would fail
    // at the path check with status 1 before it got to the usage screen.
    system.search_results["^0\\*.*"] = {DosEntry{".", true, 0, 0}, DosEntry{"..", true, 0, 0},
                                        DosEntry{"A.TXT", false, 5, 0}};
    // The same need for "C:\PCB\": with the trailing backslash the path check looks inside the
    // directory, and must find something for the usage error to be reached.
    system.search_results["/\\PCB\\*.*"] = system.search_results["^0\\*.*"];
    // Replacing this function also takes away the writing of DIRS.LST. A test that does so and
    // still wants a full run must write the listing itself.
    system.child = [this](FakeSystem& s, const std::vector<std::string>&) {
      s.files["DIRS.LST"] = listing;
    };
  }

  // Each call gets a new console, but files, counters and output stay in the system.
  int run(const std::string& tail) {
    Console console = make_test_console(system);
    return kvl::run(system, console, tail);
  }

  // Uses count() because files[name] would create an empty entry, and an absent file would then
  // look like an empty one.
  bool has(const std::string& name) const { return system.files.count(name) > 0; }
};

// The middle line is a cell of 18 characters: the name padded to 12, then "<DIR> ". CellCounter
// recognises cells by that length.
const std::string kPathCheck =
    "C:\\WORK\r\n"
    "PCBUTIL     <DIR> \r\n"
    " 123456789 Bytes free\r\n";

// The tail is given in lower case and comes out in capitals in both the DIR command and the path
// lines. Output is compared whole, so the order of path check, banner, progress and "Done" is
// fixed too.
TEST(RunSequence, WorkingRun) {
  Machine m;
  EXPECT_EQ(m.run("c:\\pcb\\pcbutil"), 0);
  EXPECT_EQ(m.system.files["DIRS.KVL"], kListFile);
  EXPECT_FALSE(m.has("DIRS.LST"));
  EXPECT_EQ(m.system.output, kPathCheck + banner() + kProgress + kDone);
  ASSERT_EQ(m.system.started.size(), 1u);
  EXPECT_EQ(m.system.started[0].back(), "DIR C:\\PCB\\PCBUTIL >DIRS.LST");
  EXPECT_EQ(m.system.open_files(), 0);
}

// The target path is the tail from its first non-blank up to the first CR
// or NUL, upper-cased: what follows either never reaches the listing
// command or a path line.
TEST(RunSequence, TheTargetPathEndsAtTheFirstCrOrNul) {
  using namespace std::string_literals;
  for (const std::string& tail : {"  c:\\pcb\\pcbutil\r\\X"s, "  c:\\pcb\\pcbutil\0\\X\r"s}) {
    SCOPED_TRACE(testing::PrintToString(tail));
    Machine m;
    EXPECT_EQ(m.run(tail), 0);
    EXPECT_EQ(m.system.started.empty() ? "" : m.system.started[0].back(),
              "DIR C:\\PCB\\PCBUTIL >DIRS.LST");
    EXPECT_EQ(m.system.files["DIRS.KVL"], kListFile);
  }
}

// A usage error gives status 2, not the 1 of a failure, and comes before the capture and before
// DIRS.KVL is opened, so an earlier list survives.
TEST(RunSequence, UsageScreens) {
  struct Case {
    std::string tail;
    std::string error_line;
  };
  const Case cases[] = {
      {"", " You must enter a valid drive and path."},
      {"    ", " You must enter a valid drive and path."},
      {"C:\\PCB\\", " You do not need to add the trailing backslash."},
  };
  for (const Case& c : cases) {
    Machine m;
    m.system.files["DIRS.KVL"] = "earlier";
    EXPECT_EQ(m.run(c.tail), 2) << c.tail;
    EXPECT_EQ(m.system.files["DIRS.KVL"], "earlier");
    EXPECT_TRUE(m.system.started.empty());
    std::string expected = banner() + usage_lines() + "KVL Error --> \r\n" + c.error_line + "\r\n";
    // Only the end is compared, because the path check has already written its own lines above the
    // banner.
    EXPECT_TRUE(m.system.output.ends_with(expected)) << m.system.output;
  }
}

// "/?" asks for the usage screen: no error row, status 0, nothing listed,
// started or touched.
TEST(RunSequence, HelpScreen) {
  for (const std::string tail : {"/?", "  /?"}) {
    Machine m;
    m.system.files["DIRS.KVL"] = "earlier";
    EXPECT_EQ(m.run(tail), 0) << tail;
    // An exact match, unlike the usage test: no path check lines may come before the help screen.
    EXPECT_EQ(m.system.output, help_screen());
    EXPECT_EQ(m.system.files["DIRS.KVL"], "earlier");
    EXPECT_FALSE(m.has("DIRS.LST"));
    EXPECT_TRUE(m.system.started.empty());
  }
}

// Whatever a step throws, a Failure or not, the run ends on the failure
// screen and the end step puts the terminal back.
TEST(RunSequence, AnyExceptionEndsOnTheFailureScreenWithTheTerminalFinished) {
  // The int is there because it has no std::exception base: a handler for that class alone would
  // let it escape from run().
  const std::function<void()> throwers[] = {
      [] { throw std::runtime_error("from a library"); },
      [] { throw std::bad_alloc(); },
      [] { throw 42; },
  };
  for (const auto& thrower : throwers) {
    Machine m;
#ifndef _WIN32
    // With a terminal as standard output the console sends escape sequences, which the checks
    // after the run look for.
    m.system.stdout_terminal = true;
    m.system.env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
#endif
    // (The Windows console back end draws through the console API, not
    // standard output: there the screen is checked redirected.)
    m.system.child = [&](FakeSystem&, const std::vector<std::string>&) { thrower(); };
    Console console = Console::for_standard_output(m.system);
    EXPECT_EQ(kvl::run(m.system, console, "C:\\PCB\\PCBUTIL"), kExitFailed);
    // Searches from the end for the failure text, so that the sequences looked for below count
    // only if they are sent after it. The same ones sent at the start of the run would prove
    // nothing.
    std::size_t screen = m.system.output.rfind("Does not exist or is misspelled.");
    ASSERT_NE(screen, std::string::npos);
#ifndef _WIN32
    const std::string after = m.system.output.substr(screen);
    // Sets the scroll region back to rows 1 to 25; the sequence checked next shows the cursor
    // again.
    EXPECT_NE(after.find("\x1B[1;25r"), std::string::npos) << "scroll region left set";
    EXPECT_NE(after.find("\x1B[?25h"), std::string::npos) << "cursor left hidden";
#endif
    EXPECT_EQ(m.system.open_files(), 0);
  }
}

TEST(RunSequence, DirectoryLockHeldFromTheCaptureToTheEnd) {
  Machine m;
  bool held_by_the_interpreter = false;
  m.system.child = [&](FakeSystem& s, const std::vector<std::string>&) {
    // Samples the lock while the interpreter runs. After run() it is free again, so a check there
    // could not tell whether it had been held.
    held_by_the_interpreter = s.lock_held;
    s.files["DIRS.LST"] = kListing;
  };
  EXPECT_EQ(m.run("C:\\PCB\\PCBUTIL"), 0);
  EXPECT_TRUE(held_by_the_interpreter);
  EXPECT_FALSE(m.system.lock_held);
  EXPECT_EQ(m.system.locks_taken, 1);

  // Where the file system refuses the lock, the run goes on without it.
  Machine refused;
  refused.system.lock_refused = true;
  EXPECT_EQ(refused.run("C:\\PCB\\PCBUTIL"), 0);
  EXPECT_EQ(refused.system.files["DIRS.KVL"], kListFile);

  // Where it can't be had otherwise (a directory that can't be read, a run
  // nested in the same directory): the failure screen, and no interpreter.
  Machine failed;
  failed.system.fail(FakeOp::LockDirectory, FailureKind::PermissionDenied);
  EXPECT_EQ(failed.run("C:\\PCB\\PCBUTIL"), 1);
  EXPECT_TRUE(failed.system.output.ends_with(failure_screen("C:\\PCB\\PCBUTIL")));
  EXPECT_TRUE(failed.system.started.empty());
  // Neither DIRS.LST nor DIRS.KVL exists, as the lock is asked for before either is made.
  EXPECT_TRUE(failed.system.files.empty());
}

// Slashes become backslashes for the search, giving PCB, two backslashes and *.*, while the
// failure screen shows the path as typed.
TEST(RunSequence, EmptyComponentFailsAtTheSearch) {
  // It names nothing: the current-directory line, then the failure screen.
  Machine m;
  EXPECT_EQ(m.run("PCB//"), 1);
  EXPECT_EQ(m.system.output, "C:\\WORK\r\n" + failure_screen("PCB//"));
  EXPECT_EQ(m.system.searches, std::vector<std::string>{"^0\\PCB\\\\*.*"});
}

// The same empty tail as in UsageScreens, but here the search finds nothing. The path check fails
// first, so the status is 1 and not 2.
TEST(RunSequence, EmptyPathInAnEmptyRootFails) {
  Machine m;
  m.system.cwd = "";
  m.system.search_results.erase("^0\\*.*");
  EXPECT_EQ(m.run(""), 1);
  EXPECT_TRUE(m.system.output.ends_with(failure_screen("")));
}

// Every failure ends on the failure screen with status 1, the files left as
// the failing step leaves them and nothing open.
struct FailureCase {
  // Becomes part of the gtest test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string tail;
  // Called on the finished Machine just before the run, so it can override what the constructor
  // set up.
  std::function<void(Machine&)> arrange;
  std::optional<std::string> list_file;  // DIRS.KVL afterwards; nullopt: absent
  // Whether DIRS.LST is still there afterwards. It is once the interpreter has written it, since
  // the deletion comes last, after DIRS.KVL is closed.
  bool listing_stays;
  // How many passes had announced themselves: 0 for a failure before the first, 5 for one after
  // the last pass has begun.
  int progress_shown;
};

class RunFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, EndsOnTheFailureScreen) {
  const FailureCase& c = GetParam();
  Machine m;
  c.arrange(m);
  EXPECT_EQ(m.run(c.tail), 1);
  std::string target = c.tail;
  // The failure screen shows the path in capitals. The cast to unsigned char is needed because
  // toupper is undefined for negative values other than EOF.
  for (char& ch : target) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_TRUE(m.system.output.ends_with(failure_screen(target))) << m.system.output;
  // Absent and empty are different results: an empty DIRS.KVL means the run had opened it, and so
  // cut off an earlier list, before it failed.
  if (c.list_file) {
    EXPECT_EQ(m.system.files["DIRS.KVL"], *c.list_file);
  } else {
    EXPECT_FALSE(m.has("DIRS.KVL"));
  }
  EXPECT_EQ(m.has("DIRS.LST"), c.listing_stays);
  EXPECT_EQ(progress_lines_in(m.system.output), c.progress_shown);
  EXPECT_EQ(m.system.open_files(), 0);
}

// A target of 103 characters and a listing of 1000 ARJ entries: 118,000
// bytes of path lines, so the list file's buffer fills during the ARJ pass.
const std::string kLongTarget = "C:\\" + std::string(100, 'L');

void many_arj_entries(Machine& m) {
  // Lets the path check find the long target. The key is the path without its "C:\", so substr(3)
  // leaves the 100 letters.
  m.system.search_results["/\\" + kLongTarget.substr(3)] = {
      DosEntry{kLongTarget.substr(3), true, 0, 0}};
  m.listing.clear();
  // Counting from 1000000 keeps seven digits, so with the "F" each name fills its 8 columns and
  // ARJ lands in the extension's place. 1000 is also the most entries a pass reads.
  for (int i = 0; i < 1000; ++i) m.listing += "F" + std::to_string(1000000 + i) + " ARJ\r\n";
}

std::string many_arj_lines() {
  std::string lines;
  for (int i = 0; i < 1000; ++i)
    lines += kLongTarget + "\\F" + std::to_string(1000000 + i) + ".ARJ\r\n";
  return lines;
}

// What the list holds after the ARJ pass: everything before the DOCS line. kArjLzh goes one pass
// further, up to the PACK line.
const std::string kArj = kListFile.substr(0, kListFile.find("C:\\PCB\\PCBUTIL\\DOCS"));
const std::string kArjLzh = kListFile.substr(0, kListFile.find("C:\\PCB\\PCBUTIL\\PACK"));

// Where a failure is made, whatever the hosts' buffer sizes: the listing as
// type pass `n` opened it (from 1), and DIRS.KVL.
FakePoint pass(int n) { return FakePoint{"DIRS.LST", n}; }
const FakePoint kDirsKvl{"DIRS.KVL"};

// `op` fails with `kind` at `point` once `skip` calls there succeeded, for
// `times` calls (0: every later one).
void fail_on(Machine& m, FakePoint point, FakeOp op, FailureKind kind, int skip = 0,
             int times = 0) {
  m.system.fail_at(op, kind, std::move(point), skip, times);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RunFailureTest,
    ::testing::Values(
        FailureCase{"no_match", "C:\\NOPE", [](Machine&) {}, std::nullopt, false, 0},
        FailureCase{"malformed", "C:\\A;B", [](Machine&) {}, std::nullopt, false, 0},
        FailureCase{"no_such_drive", "D:\\PCB", [](Machine&) {}, std::nullopt, false, 0},
        FailureCase{"tab_before_path", "\tC:\\PCB\\PCBUTIL", [](Machine&) {}, std::nullopt, false,
                    0},
        FailureCase{
            "command_too_long", "C:\\" + std::string(108, 'A'),
            [](Machine& m) {
              m.system.search_results["/\\" + std::string(108, 'A')] = {DosEntry{"A", true, 0, 0}};
            },
            std::nullopt, false, 0},
        FailureCase{
            "interpreter_not_started", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { m.system.fail(FakeOp::RunProgram, FailureKind::FileNotFound); },
            std::nullopt, false, 0},
        FailureCase{
            "interpreter_is_a_directory", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { m.system.fail(FakeOp::RunProgram, FailureKind::PermissionDenied); },
            std::nullopt, false, 0},
        FailureCase{
            "interpreter_cannot_be_run", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { m.system.fail(FakeOp::RunProgram, FailureKind::PathFileAccess); },
            std::nullopt, false, 0},
        FailureCase{
            "no_memory_for_the_interpreter", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { m.system.fail(FakeOp::RunProgram, FailureKind::NotEnoughMemory); },
            std::nullopt, false, 0},
        FailureCase{"memory_exhausted_is_a_failure_too", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      m.system.child = [](FakeSystem&, const std::vector<std::string>&) {
                        throw std::bad_alloc();
                      };
                    },
                    std::nullopt, false, 0},
        FailureCase{"listing_missing", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) { m.system.child = nullptr; }, std::nullopt, false, 0},
        FailureCase{"list_file_unopenable", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      m.system.fail(FakeOp::OpenForWriting, FailureKind::PermissionDenied);
                    },
                    std::nullopt, true, 0},
        FailureCase{"empty_listing", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      m.listing = "";
                      m.system.files["DIRS.KVL"] = "earlier";
                    },
                    "", true, 1},
        FailureCase{"blanks_only_rest", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) { m.listing = kListing + "   "; }, kArj, true, 1},
        FailureCase{"reopen_fails_at_pass_3", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      fail_on(m, pass(3), FakeOp::OpenForReading, FailureKind::FileNotFound);
                    },
                    kArjLzh, true, 2},
        FailureCase{
            "read_error_in_pass_3", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { fail_on(m, pass(3), FakeOp::Read, FailureKind::DeviceIoError); },
            kArjLzh, true, 3},
        FailureCase{"read_error_at_the_first_read", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      m.system.fail(FakeOp::Read, FailureKind::DeviceIoError);
                      m.system.files["DIRS.KVL"] = "earlier";
                    },
                    "", true, 1},
        FailureCase{"drive_not_ready_at_a_reopening", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) {
                      fail_on(m, pass(5), FakeOp::OpenForReading, FailureKind::DiskNotReady);
                    },
                    kListFile.substr(0, kListFile.find("C:\\PCB\\PCBUTIL\\NEWS")), true, 4},
        FailureCase{"write_error_during_a_pass", kLongTarget,
                    [](Machine& m) {
                      many_arj_entries(m);
                      m.system.fail(FakeOp::Write, FailureKind::DeviceIoError);
                    },
                    "", true, 1},
        FailureCase{"disk_full_during_a_pass", kLongTarget,
                    [](Machine& m) {
                      many_arj_entries(m);
                      m.system.disk_room = 1000;
                    },
                    many_arj_lines().substr(0, 1000), true, 1},
        FailureCase{"write_error_at_close", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) { m.system.fail(FakeOp::Write, FailureKind::DeviceIoError); },
                    "", true, 5},
        FailureCase{"disk_full_cuts_the_last_line", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) { m.system.disk_room = 30; }, kListFile.substr(0, 30), true, 5},
        // DIRS.KVL's close at the end of the run (a quota, a network file
        // system): not "Done".
        FailureCase{
            "list_file_close_fails", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { fail_on(m, kDirsKvl, FakeOp::Close, FailureKind::DiskFull, 0, 1); },
            kListFile, true, 5},
        FailureCase{"no_listing_left_to_delete", "C:\\PCB\\PCBUTIL",
                    [](Machine& m) { m.system.fail(FakeOp::Delete, FailureKind::FileNotFound, 1); },
                    kListFile, true, 5},
        FailureCase{
            "deletion_refused", "C:\\PCB\\PCBUTIL",
            [](Machine& m) { m.system.fail(FakeOp::Delete, FailureKind::PermissionDenied, 1); },
            kListFile, true, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The listing is not this run's finished one: the failure comes before the
// passes, and the earlier list stays as it was.
INSTANTIATE_TEST_SUITE_P(
    UnfinishedListings, RunFailureTest,
    ::testing::Values(FailureCase{"listing_the_delete_skips", "C:\\PCB\\PCBUTIL",
                                  [](Machine& m) {
                                    m.system.files["DIRS.LST"] = "hidden, of another directory";
                                    m.system.undeletable = {"DIRS.LST"};
                                    m.system.files["DIRS.KVL"] = "precious";
                                  },
                                  "precious", true, 0},
                      FailureCase{"interpreter_status_other_than_0", "C:\\PCB\\PCBUTIL",
                                  [](Machine& m) {
                                    m.system.program_end = ProgramEnd::ExitedWithError;
                                    m.system.files["DIRS.KVL"] = "precious";
                                  },
                                  "precious", true, 0},
                      FailureCase{"drive_left_full", "C:\\PCB\\PCBUTIL",
                                  [](Machine& m) {
                                    m.system.drive_space = DriveSpace{511, 512};
                                    m.system.files["DIRS.KVL"] = "precious";
                                  },
                                  "precious", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunSequence, LastResortAfterAFailureInTheTrap) {
  // A read error in the ZIP pass, then the end step's closes: of DIRS.LST
  // (as the ZIP pass opened it), of DIRS.KVL with its pending lines.
  struct Case {
    bool input_terminal;
    bool output_terminal;
    bool list_write_fails;
    bool listing_close_fails;
    std::string messages;
    int keys;
  };
  const std::string disk_full =
      "\r\nDisk full in line 400 of module KVL      at address 0000:F002\r\n";
  const std::string close_error =
      "\r\nDevice I/O error in line 400 of module KVL      at address 0000:F004\r\n";
  const std::string prompt = "\r\nHit any key to return to system\r\n";
  const Case cases[] = {
      {false, false, true, false, disk_full, 0},
      {true, true, true, false, disk_full + prompt, 1},
      {true, true, true, true, close_error + disk_full + prompt, 1},
      // DIRS.LST alone: DIRS.KVL is closed cleanly, the prompt still comes.
      {true, true, false, true, close_error + prompt, 1},
      // The prompt needs both streams on the terminal.
      {true, false, true, false, disk_full, 0},
      {false, true, true, false, disk_full, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    Machine m;
    m.system.stdin_terminal = c.input_terminal;
    m.system.stdout_terminal = c.output_terminal;
    fail_on(m, pass(3), FakeOp::Read, FailureKind::DeviceIoError);
    if (c.list_write_fails) m.system.fail(FakeOp::Write, FailureKind::DiskFull);
    if (c.listing_close_fails) fail_on(m, pass(3), FakeOp::Close, FailureKind::DeviceIoError);
    EXPECT_EQ(m.run("C:\\PCB\\PCBUTIL"), 1);
    EXPECT_TRUE(m.system.output.ends_with(failure_screen("C:\\PCB\\PCBUTIL") + c.messages))
        << m.system.output;
    EXPECT_EQ(m.system.keys_waited, c.keys);
    EXPECT_EQ(m.system.open_files(), 0);
  }
}

TEST(RunSequence, TheReasonForAFailureGoesToAStandardErrorThatIsNotTheScreen) {
  struct Case {
    const char* name;
    std::string tail;
    std::function<void(Machine&)> arrange;
    std::string errors;
  };
  const Case cases[] = {
      {"nothing_found", "C:\\NOPE", [](Machine&) {}, "kvl: File not found (0000:0013)\n"},
      {"list_file_refused", "C:\\PCB\\PCBUTIL",
       [](Machine& m) { m.system.fail(FakeOp::OpenForWriting, FailureKind::PermissionDenied); },
       "kvl: Permission denied (0000:F008)\n"},
      {"disk_full", "C:\\PCB\\PCBUTIL", [](Machine& m) { m.system.disk_room = 30; },
       "kvl: Disk full (0000:F003)\n"},
      {"working_run", "C:\\PCB\\PCBUTIL", [](Machine&) {}, ""},
  };
  // Where the two streams go: the screen is on standard output's terminal
  // when it is one; standard error gets the line unless it is that one.
  const struct {
    const char* name;
    bool output_terminal;
    bool error_terminal;
    bool other_terminal;
    bool told;
  } streams[] = {
      {"both_redirected", false, false, false, true},
      {"error_redirected", true, false, false, true},
      {"error_on_the_screen", true, true, false, false},
      // The screen went to a file (or nowhere: a closed standard output),
      // so the terminal standard error is on shows no screen.
      {"output_redirected", false, true, false, true},
      {"error_on_another_terminal", true, true, true, true},
  };
  for (const auto& where : streams) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(where.name) + " " + c.name);
      Machine m;
      m.system.stdout_terminal = where.output_terminal;
      m.system.stderr_terminal = where.error_terminal;
      m.system.stderr_other_terminal = where.other_terminal;
      c.arrange(m);
      m.run(c.tail);
      EXPECT_EQ(m.system.errors, where.told ? c.errors : "");
    }
  }
}

// A match the 1000 entries of a pass left out: the completion message,
// status 3, the list as the limit makes it, and the reason where a
// failure's would go.
TEST(RunSequence, AMatchPastTheLimitEndsWithStatus3) {
  const std::string target = "C:\\PCB\\PCBUTIL";
  std::string listing;
  std::string list_file;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "F" + std::to_string(1000 + i);
    listing += name + "    ZIP\r\n";
    list_file += target + "\\" + name + ".ZIP\r\n";
  }
  const std::string reason = std::string(kLimitLeftOutReason) + "\n";
  const struct {
    const char* name;
    std::string rest;
    bool output_terminal;
    bool error_terminal;
    int status;
    std::string errors;
  } cases[] = {
      {"redirected", "LEFT     TXT\r\n", false, false, kExitLimitLeftOut, reason},
      {"error_on_the_screen", "LEFT     TXT\r\n", true, true, kExitLimitLeftOut, ""},
      {"screen_in_a_file", "LEFT     TXT\r\n", false, true, kExitLimitLeftOut, reason},
      {"no_match_left_out", "LEFT     DAT\r\n", false, false, kExitCompleted, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.listing = listing + c.rest;
    m.system.stdout_terminal = c.output_terminal;
    m.system.stderr_terminal = c.error_terminal;
    EXPECT_EQ(m.run("C:\\PCB\\PCBUTIL"), c.status);
    EXPECT_EQ(m.system.files["DIRS.KVL"], list_file);
    EXPECT_EQ(m.system.output, kPathCheck + banner() + kProgress + kDone);
    EXPECT_EQ(m.system.errors, c.errors);
    EXPECT_FALSE(m.has("DIRS.LST"));
    EXPECT_EQ(m.system.open_files(), 0);
  }
}

// Runs out of memory as the failure screen's error line is printed.
class DisplayOutOfMemoryAtTheFailureLine : public Display {
 public:
  void line_printed(const Screen&, std::string_view text) override {
    // Throws only at this line, so the screens before it pass and the error strikes while the
    // first failure is being reported.
    if (text.find("Does not exist") != std::string_view::npos) throw std::bad_alloc();
  }
};

TEST(RunSequence, AFailureWhileTheFailureScreenIsDrawnGivesTheLastResortMessage) {
  Machine m;
  m.system.stdin_terminal = true;
  m.system.stdout_terminal = true;
  fail_on(m, pass(2), FakeOp::Read, FailureKind::DeviceIoError);  // in the LZH pass
  Console console(m.system, std::make_unique<DisplayOutOfMemoryAtTheFailureLine>());
  EXPECT_EQ(kvl::run(m.system, console, "C:\\PCB\\PCBUTIL"), kExitFailed);
  EXPECT_EQ(m.system.output,
            "\r\nNot enough memory in line 400 of module KVL      at address 0000:0040\r\n"
            "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(m.system.keys_waited, 1);
  EXPECT_EQ(m.system.open_files(), 0);  // the end step still ran
  EXPECT_EQ(m.system.files["DIRS.KVL"],
            "C:\\PCB\\PCBUTIL\\OLD.ARJ\r\nC:\\PCB\\PCBUTIL\\MORE.ARJ\r\n");
}

// Counts the path check's listing cells as they reach the console.
class CellCounter : public Display {
 public:
  // Keeps a reference, so the counter must outlive the console that owns this display.
  explicit CellCounter(int& cells) : cells_(cells) {}
  void written(const Screen&, std::string_view text) override {
    // Length is the only mark of a cell: 12 columns for the name and 6 after it. Other texts of a
    // different length are not counted.
    if (text.size() == 18) ++cells_;
  }

 private:
  int& cells_;
};

// Notes, at each entry it hands on, how many cells were already written.
class SearchWatchingSystem : public FakeSystem {
 public:
  explicit SearchWatchingSystem(const int& cells) : cells_(cells) {}
  // Hands on six entries of its own, then lets the base search run. The test sets no search
  // results, so nothing is added to the count.
  void find_entries(const SearchPath& path, EntryVisitor& visitor) override {
    for (int i = 0; i < 6; ++i) {
      cells_seen.push_back(cells_);
      visitor.visit(DosEntry{"F" + std::to_string(i) + ".TXT", false, 1, 0});
    }
    FakeSystem::find_entries(path, visitor);
  }
  std::vector<int> cells_seen;

 private:
  const int& cells_;
};

// A path check that gathered the entries and wrote them afterwards would give six zeros; writing
// each at once gives 0 to 5. The status is not looked at, since only the timing matters.
TEST(RunSequence, ThePathCheckWritesEachEntryAsTheSearchHandsItOn) {
  // Declared first, so it is destroyed last: the system and the display both refer to it.
  int cells = 0;
  SearchWatchingSystem system(cells);
  Console console(system, std::make_unique<CellCounter>(cells));
  kvl::run(system, console, "C:\\PCB\\PCBUTIL");
  EXPECT_EQ(system.cells_seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(cells, 6);
}

TEST(RunSequence, FilesAreReadAndWrittenInPiecesOfTheHostsSize) {
  // With sizes of 1 the listing arrives and the 148 bytes of the list leave one byte at a time, so
  // names and CR LF pairs are split across pieces. The result must not change.
  for (const BufferSizes sizes : {BufferSizes{7, 30, 64}, BufferSizes{1, 1, 1}}) {
    Machine m;
    m.system.buffers = sizes;
    EXPECT_EQ(m.run("C:\\PCB\\PCBUTIL"), kExitCompleted);
    EXPECT_EQ(m.system.files["DIRS.KVL"], kListFile);
    EXPECT_EQ(m.system.largest_read_asked, sizes.listing_read);
    // A piece goes out once it fills the buffer: never more than its size.
    EXPECT_LE(m.system.largest_write, sizes.list_file);
    EXPECT_GT(m.system.calls(FakeOp::Write), 1);
  }
}

}  // namespace
}  // namespace kvl
