#include "listbuilder/type_pass.h"

#include <gtest/gtest.h>

#include "support/fake_system.h"
#include "support/test_console.h"

namespace kvl {
namespace {

std::string list_file_for(const std::string& listing, const std::string& target = "C:\\T") {
  FakeSystem system;
  system.files["DIRS.LST"] = listing;
  Console console = make_test_console(system);
  RunFiles files;
  (void)run_type_passes(system, console, files, target);
  files.listing->close();
  files.list->close();
  return system.files["DIRS.KVL"];
}

// DAT belongs to no pass, so these lines count as entries but give no path line.
std::string filler(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "FILLER   DAT      1 01-01-94  12:00a\r\n";
  return text;
}

// Only the first 12 columns count: the name is the first 8 of them, the extension the last 4,
// without outer blanks. So "ABCDEFGHITXT" gives ABCDEFGH and ITXT, and in shorter lines the two
// overlap: "ABCDEARJ" gives ABCDEARJ.EARJ. Lower-case "txt" matches nothing.
TEST(TypePass, PathLinesGroupedByPassInListingOrder) {
  std::string listing =
      "B        TXT\r\n"
      "A        ZIP\r\n"
      "ABC ZIP\r\n"
      "ABCDEARJ\r\n"
      "ABCDEFGHITXT\r\n"
      "MY FILE  TXT\r\n"
      "LOW      txt\r\n"
      "GIF\r\n"
      "X        LZH\r\n";
  EXPECT_EQ(list_file_for(listing),
            "C:\\T\\ABCDEARJ.EARJ\r\n"
            "C:\\T\\X.LZH\r\n"
            "C:\\T\\A.ZIP\r\n"
            "C:\\T\\ABC ZIP.ZIP\r\n"
            "C:\\T\\GIF.GIF\r\n"
            "C:\\T\\B.TXT\r\n"
            "C:\\T\\ABCDEFGH.ITXT\r\n"
            "C:\\T\\MY FILE.TXT\r\n");
}

struct PassesOutcome {
  std::string list_file;
  bool left_out = false;
};

PassesOutcome passes_over(const std::string& listing, BufferSizes sizes = kHostedBufferSizes) {
  FakeSystem system;
  system.buffers = sizes;
  system.files["DIRS.LST"] = listing;
  Console console = make_test_console(system);
  RunFiles files;
  PassesOutcome outcome;
  outcome.left_out = run_type_passes(system, console, files, "C:\\T");
  files.listing->close();
  files.list->close();
  outcome.list_file = system.files["DIRS.KVL"];
  return outcome;
}

// A pass takes at most 1000 entries, and the list holds what that limit
// lets in; the rest of the listing is read only to tell whether a pass
// would have taken more.
TEST(TypePass, AtMost1000EntriesAPassAndWhetherTheLimitLeftAMatchOut) {
  const std::string last_gif = "C:\\T\\LAST.GIF\r\n";
  // A size with a thousands comma makes two entries of one line.
  std::string commas;
  for (int i = 0; i < 500; ++i) commas += "F" + std::to_string(1000 + i) + "    TXT     1,500\r\n";
  std::string commas_list;
  for (int i = 0; i < 500; ++i) commas_list += "C:\\T\\F" + std::to_string(1000 + i) + ".TXT\r\n";
  const struct {
    const char* name;
    std::string listing;
    std::string list_file;
    bool left_out;
  } cases[] = {
      {"match_as_the_1000th", filler(999) + "LAST     GIF\r\n", last_gif, false},
      {"match_as_the_1001st", filler(1000) + "LAST     GIF\r\n", "", true},
      {"match_far_past_the_limit", filler(1500) + "LAST     GIF\r\n" + filler(10), "", true},
      {"no_match_past_the_limit", filler(1000) + "LAST     DAT\r\n" + filler(300), "", false},
      // Past the limit, blanks alone at the end are no failure.
      {"blanks_past_the_limit", filler(1000) + "   ", "", false},
      {"blanks_after_a_match_past_the_limit", filler(1000) + "LAST     ZIP\r\n  ", "", true},
      {"commas_reach_the_limit_at_500_lines", commas + "G        TXT\r\n", commas_list, true},
      {"commas_and_nothing_more", commas, commas_list, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PassesOutcome outcome = passes_over(c.listing);
    EXPECT_EQ(outcome.list_file, c.list_file);
    EXPECT_EQ(outcome.left_out, c.left_out);
  }
}

// Reading on past the limit: a read error there is a failure all the
// same (whether a match was left out can't be told), after the pass's
// own lines.
TEST(TypePass, AReadErrorPastTheLimitIsAFailure) {
  const std::string listing = "A        ARJ\r\n" + filler(999) + filler(20);
  FakeSystem system;
  system.buffers = BufferSizes{100, 4096, 64};
  system.files["DIRS.LST"] = listing;
  // Reads of 100 bytes: the 383rd starts at byte 38,200, past the 1000th
  // entry (which ends at 37,976) and short of the end (38,736).
  system.fail_at(FakeOp::Read, FailureKind::DeviceIoError, FakePoint{"DIRS.LST", 1}, 382, 1);
  Console console = make_test_console(system);
  RunFiles files;
  EXPECT_THROW((void)run_type_passes(system, console, files, "C:\\T"), Failure);
  EXPECT_EQ(system.calls(FakeOp::OpenForReading), 1);
  files.list->close();
  EXPECT_EQ(system.files["DIRS.KVL"], "C:\\T\\A.ARJ\r\n");
}

TEST(TypePass, TargetPathCopiedUnchanged) {
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "C:\\PCB  "), "C:\\PCB  \\A.ARJ\r\n");
}

// A drive alone stands for its current directory, which the listing shows:
// no "\" after it, or the line would name a file in the drive's root.
TEST(TypePass, BareDriveNamesItsCurrentDirectory) {
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "C:"), "C:A.ARJ\r\n");
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "D:"), "D:A.ARJ\r\n");
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "C:."), "C:.\\A.ARJ\r\n");
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "C: "), "C: \\A.ARJ\r\n");
  // Two characters are not enough: without the colon it is an ordinary path and gets its
  // backslash.
  EXPECT_EQ(list_file_for("A        ARJ\r\n", "CD"), "CD\\A.ARJ\r\n");
}

TEST(TypePass, ProgressMessagesInPassOrder) {
  FakeSystem system;
  system.files["DIRS.LST"] = "A\r\n";
  Console console = make_test_console(system);
  RunFiles files;
  EXPECT_FALSE(run_type_passes(system, console, files, "C:\\T"));
  EXPECT_EQ(system.output,
            "Now Processing ARJ Archives.\r\nNow Processing LHA Archives.\r\n"
            "Now Processing ZIP Archives.\r\nNow Processing GIF Files.\r\n"
            "Now Processing TXT Files.\r\n");
  EXPECT_EQ(system.calls(FakeOp::OpenForReading), 5);
}

}  // namespace
}  // namespace kvl
