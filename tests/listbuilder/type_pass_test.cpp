/*
 * Feeds run_type_passes a DIRS.LST made up in the test and checks the path lines it writes to
 * DIRS.KVL, and in one test its progress messages. Each of the five passes reads the listing from
 * the start and picks out one type, so the list is grouped by type.
 */
#include "listbuilder/type_pass.h"

#include <gtest/gtest.h>

#include "support/fake_system.h"
#include "support/test_console.h"

namespace kvl {
namespace {

// The passes leave both files open in RunFiles. Closing the list sends its pending lines to
// DIRS.KVL, so the result is read only after that.
std::string list_file_for(const std::string& listing, const std::string& target = "C:\\T") {
  FakeSystem system;
  system.files["DIRS.LST"] = listing;
  Console console = make_test_console(system);
  RunFiles files;
  run_type_passes(system, console, files, target);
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

TEST(TypePass, AtMost1000EntriesAPass) {
  // LAST is the 1000th entry and is still read; with one more filler line it is the 1001st and is
  // passed over without a failure.
  EXPECT_EQ(list_file_for(filler(999) + "LAST     GIF\r\n"), "C:\\T\\LAST.GIF\r\n");
  EXPECT_EQ(list_file_for(filler(1000) + "LAST     GIF\r\n"), "");
  // With more than 1000 entries the blanks-only rest is never read.
  EXPECT_EQ(list_file_for(filler(1000) + "   "), "");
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
  run_type_passes(system, console, files, "C:\\T");
  EXPECT_EQ(system.output,
            "Now Processing ARJ Archives.\r\nNow Processing LHA Archives.\r\n"
            "Now Processing ZIP Archives.\r\nNow Processing GIF Files.\r\n"
            "Now Processing TXT Files.\r\n");
  // One opening for each pass, even when the listing has no entry of its type.
  EXPECT_EQ(system.calls(FakeOp::OpenForReading), 5);
}

}  // namespace
}  // namespace kvl
