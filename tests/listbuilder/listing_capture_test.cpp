#include "listbuilder/listing_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/failure.h"
#include "support/fake_system.h"
#include "support/test_console.h"

namespace kvl {
namespace {

TEST(ListingCapture, InterpreterFromTheFirstExactComspecEntry) {
  struct Case {
    std::vector<std::string> environment;
    std::string interpreter;
  };
  const Case cases[] = {
      {{}, "/opt/kvl/bin/kvlcmd"},
      {{"PATH=/bin", "COMSPEC=/bin/sh"}, "/bin/sh"},
      {{"comspec=/a", "COMSPEC =/b", "COMSPEC", "C", "X=COMSPEC=/c"}, "/opt/kvl/bin/kvlcmd"},
      {{"comspec=/a", "COMSPEC=/second"}, "/second"},
      {{"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"COMSPEC="}, ""},
      {{"COMSPEC==x y"}, "=x y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interpreter_path(c.environment, "/opt/kvl/bin"), c.interpreter);
  }
}

// Windows' rule: COMSPEC naming the NT command processor, whose DIR layout
// the type passes can't read, gives kvlcmd.exe; any other is honoured.
TEST(ListingCapture, TheWindowsRuleReplacesOnlyCmdExe) {
  const InterpreterRule windows{"kvlcmd.exe", '\\', true};
  const std::string kvlcmd = "C:\\KVL\\kvlcmd.exe";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, kvlcmd},
      {{"COMSPEC=C:\\Windows\\system32\\cmd.exe"}, kvlcmd},
      {{"COMSPEC=c:\\windows\\system32\\CMD.EXE"}, kvlcmd},
      {{"COMSPEC=cmd.exe"}, kvlcmd},
      {{"COMSPEC=D:cmd.exe"}, kvlcmd},
      {{"COMSPEC=C:/tools/Cmd.Exe"}, kvlcmd},
      {{"COMSPEC=C:\\DOS\\COMMAND.COM"}, "C:\\DOS\\COMMAND.COM"},
      {{"COMSPEC=C:\\tools\\cmd.exe.bak"}, "C:\\tools\\cmd.exe.bak"},
      {{"COMSPEC=C:\\tools\\mycmd.exe"}, "C:\\tools\\mycmd.exe"},
      {{"ComSpec=C:\\tools\\other.exe"}, kvlcmd},
  };
  for (const auto& [environment, interpreter] : cases) {
    EXPECT_EQ(interpreter_path(environment, "C:\\KVL", windows), interpreter);
  }
  // Elsewhere a cmd.exe is honoured like any other program.
  EXPECT_EQ(interpreter_path({"COMSPEC=/opt/cmd.exe"}, "/opt/kvl/bin"), "/opt/cmd.exe");
}

TEST(ListingCapture, StartsTheInterpreterWithTheListingCommand) {
  FakeSystem system;
  system.env = {"COMSPEC=/usr/bin/kvlcmd"};
  Console console = make_test_console(system);
  listing_capture(system, console, "C:\\PCB\\PCBUTIL ");
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0], (std::vector<std::string>{"/usr/bin/kvlcmd", "/usr/bin/kvlcmd", "/C",
                                                         "DIR C:\\PCB\\PCBUTIL  >DIRS.LST"}));
}

// kvlcmd writes only to the listing; after any other interpreter the
// terminal kvl draws on is asked where the cursor is.
TEST(ListingCapture, OnlyAnInterpreterOtherThanKvlcmdMayHaveMovedTheCursor) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 0},
      {"COMSPEC=/opt/kvl/bin/kvlcmd", 0},  // kvlcmd itself, named
      {"COMSPEC=/bin/sh", 1},
  };
  for (const auto& [comspec, queries] : cases) {
    SCOPED_TRACE(comspec ? comspec : "no COMSPEC");
    FakeSystem system;
    system.stdout_terminal = true;
    system.env = {"TERM=xterm-256color"};
    if (comspec) system.env.push_back(comspec);
    Console console = Console::for_standard_output(system);
    listing_capture(system, console, "C:\\PCB");
    EXPECT_EQ(system.cursor_queries, queries);
  }
}

// DOS: the default interpreter, \COMMAND.COM, may write to the screen, so
// the cursor is asked for after it too.
TEST(ListingCapture, ADefaultInterpreterThatMayWriteToTheScreen) {
  FakeSystem system;
  system.stdout_terminal = true;
  system.env = {"TERM=xterm-256color"};
  system.own_dir = "";
  system.rule.default_program = "COMMAND.COM";
  system.rule.separator = '\\';
  system.rule.default_stays_off_screen = false;
  Console console = Console::for_standard_output(system);
  listing_capture(system, console, "C:\\PCB");
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0][0], "\\COMMAND.COM");
  EXPECT_EQ(system.cursor_queries, 1);
}

TEST(ListingCapture, CommandOfAtMost124CharactersAndATailThatFitsTheHost) {
  // A host with room for 127 bytes of tail, its CR included (DOS), takes
  // "/C " and a command of 123 characters at most: target paths up to 109.
  struct Case {
    std::size_t tail_room;
    std::size_t longest_path;
  };
  for (const Case& c : {Case{0, 110}, Case{127, 109}}) {
    SCOPED_TRACE(c.tail_room);
    FakeSystem system;
    system.rule.command_tail_room = c.tail_room;
    Console console = make_test_console(system);
    const std::string longest = "C:\\" + std::string(c.longest_path - 3, 'A');
    listing_capture(system, console, longest);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0][3], listing_command(longest));

    // Too long: nothing is started, and an earlier listing stays.
    system.files["DIRS.LST"] = "old";
    EXPECT_THROW(listing_capture(system, console, longest + "A"), Failure);
    EXPECT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.files["DIRS.LST"], "old");
  }
  EXPECT_EQ(listing_command("C:\\" + std::string(107, 'A')).size(), 124u);
}

TEST(ListingCapture, AnEarlierListingGoesBeforeTheInterpreterRuns) {
  // The interpreter writes nothing: no listing is left to be read as its.
  // A user's case twin of it stays.
  FakeSystem system;
  system.files["DIRS.LST"] = "kept by a failed run";
  system.files["dirs.lst"] = "the user's";
  bool listing_there = true;
  system.child = [&](FakeSystem& s, const std::vector<std::string>&) {
    listing_there = s.files.count("DIRS.LST") > 0;
  };
  Console console = make_test_console(system);
  listing_capture(system, console, "C:\\X");
  EXPECT_FALSE(listing_there);
  EXPECT_EQ(system.files, (std::map<std::string, std::string>{{"dirs.lst", "the user's"}}));
  system.files.clear();

  // None there is no failure; a refused deletion is one, and nothing starts.
  listing_capture(system, console, "C:\\X");
  EXPECT_EQ(system.started.size(), 2u);
  system.files["DIRS.LST"] = "read-only";
  system.fail(FakeOp::Delete, FailureKind::PermissionDenied);
  EXPECT_THROW(listing_capture(system, console, "C:\\X"), Failure);
  EXPECT_EQ(system.started.size(), 2u);
  EXPECT_EQ(system.files["DIRS.LST"], "read-only");
}

TEST(ListingCapture, InterpreterThatCannotStartIsAFailure) {
  FakeSystem system;
  system.fail(FakeOp::RunProgram, FailureKind::FileNotFound);
  Console console = make_test_console(system);
  EXPECT_THROW(listing_capture(system, console, "C:\\X"), Failure);
}

TEST(ListingCapture, AnInterpreterStoppedOrInterruptedOrLeftRunningIsAFailure) {
  // Its listing may be cut where the signal or the key came, or still in
  // writing: never read as done.
  const struct {
    ProgramEnd end;
    RaisePosition position;
  } cases[] = {
      {ProgramEnd::EndedBySignal, RaisePosition::ListingInterpreterKilled},
      {ProgramEnd::Interrupted, RaisePosition::ListingInterpreterInterrupted},
      {ProgramEnd::LeftRunning, RaisePosition::ListingInterpreterLeftRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    FakeSystem system;
    system.program_end = c.end;
    Console console = make_test_console(system);
    try {
      listing_capture(system, console, "C:\\X");
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.position(), c.position);
    }
    EXPECT_EQ(system.started.size(), 1u);
  }
}

// Every sign a host gives that the listing is not this run's finished one
// fails the capture, so that the passes never empty the earlier list for
// it. A full drive tells more than the status it gave the interpreter; a
// signal or a key tells more than either.
TEST(ListingCapture, OnlyAFinishedListingIsLeftForThePasses) {
  const DriveSpace full{4095, 4096};
  const struct {
    const char* name;
    std::function<void(FakeSystem&)> arrange;
    std::optional<RaisePosition> position;  // nothing: the capture returns
    FailureKind kind;
    std::size_t started;
  } cases[] = {
      {"listing_the_delete_skips",
       [](FakeSystem& s) {
         s.files["DIRS.LST"] = "an earlier run's, hidden";
         s.undeletable = {"DIRS.LST"};
       },
       RaisePosition::ListingLeftOver, FailureKind::PermissionDenied, 0},
      {"status_other_than_0", [](FakeSystem& s) { s.program_end = ProgramEnd::ExitedWithError; },
       RaisePosition::ListingInterpreterFailed, FailureKind::ListingCommandFailed, 1},
      {"drive_left_with_less_than_a_unit", [&](FakeSystem& s) { s.drive_space = full; },
       RaisePosition::ListingDriveFull, FailureKind::DiskFull, 1},
      {"full_drive_and_a_status",
       [&](FakeSystem& s) {
         s.drive_space = full;
         s.program_end = ProgramEnd::ExitedWithError;
       },
       RaisePosition::ListingDriveFull, FailureKind::DiskFull, 1},
      {"full_drive_after_a_signal",
       [&](FakeSystem& s) {
         s.drive_space = full;
         s.program_end = ProgramEnd::EndedBySignal;
       },
       RaisePosition::ListingInterpreterKilled, FailureKind::PathFileAccess, 1},
      {"drive_space_cannot_be_asked",
       [](FakeSystem& s) { s.fail(FakeOp::DriveSpace, FailureKind::DeviceIoError); },
       fake_position::kDriveSpace, FailureKind::DeviceIoError, 1},
      // No failure: one unit left; a file system of no size; a case twin
      // of the listing, a user's file, beside none.
      {"one_unit_left",
       [](FakeSystem& s) {
         s.drive_space = DriveSpace{4096, 4096};
       },
       std::nullopt, FailureKind::DiskFull, 1},
      {"drive_of_no_size", [](FakeSystem& s) { s.drive_space = std::nullopt; }, std::nullopt,
       FailureKind::DiskFull, 1},
      {"case_twin_left", [](FakeSystem& s) { s.files["dirs.lst"] = "the user's"; }, std::nullopt,
       FailureKind::DiskFull, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    c.arrange(system);
    Console console = make_test_console(system);
    std::optional<Failure> failure;
    try {
      listing_capture(system, console, "C:\\X");
    } catch (const Failure& raised) {
      failure = raised;
    }
    EXPECT_EQ(system.started.size(), c.started);
    ASSERT_EQ(failure.has_value(), c.position.has_value());
    if (!failure) continue;
    EXPECT_EQ(failure->position(), *c.position);
    EXPECT_EQ(failure->kind(), c.kind);
  }
}

}  // namespace
}  // namespace kvl
