/*
 * Runs the whole command against a fake system and checks its exit status, the listing, the
 * messages and the calls made. The fixture maps search patterns to directory entries; a run parses
 * its line, searches, and writes to the redirection file or to standard output. The fake system
 * keeps its files, output and call counts between runs of one test, so tests that run the command
 * repeatedly clear what they compare. The later tests make single operations fail and check that
 * no partial listing is left.
 */
#include "kvlcmd/kvlcmd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "support/fake_system.h"
#include "support/time_zone.h"

namespace kvl {
namespace {

const std::int64_t kMay94 = 769165380;   // 05-17-94  9:03a UTC
const std::int64_t kNov26 = 1793636100;  // 11-02-26  4:15p UTC

// The dot entries are counted too, hence 4 files; the bytes are 4096 + 12288 = 16384.
const std::string kPcbutilListing =
    "\r\n"
    " Volume in drive C has no label\r\n"
    " Directory of C:\\PCB\\PCBUTIL\r\n"
    "\r\n"
    ".            <DIR>     05-17-94   9:03a\r\n"
    "..           <DIR>     05-17-94   9:03a\r\n"
    "NEWS     TXT      4096 05-17-94   9:03a\r\n"
    "README           12288 11-02-26   4:15p\r\n"
    "        4 file(s)      16384 bytes\r\n"
    "                   123456789 bytes free\r\n";

// The header for a drive without a label. Tests also use its length to find where the entries
// begin.
std::string header(const std::string& directory) {
  return "\r\n Volume in drive C has no label\r\n Directory of " + directory + "\r\n\r\n";
}

// C:\PCB is the current directory; C:\PCB\PCBUTIL holds NEWS.TXT and README.
class Kvlcmd : public ::testing::Test {
 protected:
  // A search key starts with "/\" for a path from the root and with "^0\" for one relative to the
  // current directory. Listing a directory takes two searches: one for the path itself, which
  // shows that it is a directory, and one with "\*.*" for its entries. Both keys are therefore
  // needed.
  void SetUp() override {
    use_time_zone("UTC0");
    system.cwd = "PCB";
    system.search_results["/\\PCB\\PCBUTIL"] = {{"PCBUTIL", true, 0, kMay94}};
    system.search_results["/\\PCB\\PCBUTIL\\*.*"] = {
        {".", true, 0, kMay94},
        {"..", true, 0, kMay94},
        {"NEWS.TXT", false, 4096, kMay94},
        {"README", false, 12288, kNov26},
    };
  }

  // Passes the line as a single word after /C, so its blanks reach the parser as written.
  int run(const std::string& line) { return run_kvlcmd(system, {"/C", line}); }

  FakeSystem system;
};

TEST_F(Kvlcmd, ListsADirectoryIntoTheRedirectionFile) {
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 0);
  EXPECT_EQ(system.files["DIRS.LST"], kPcbutilListing);
  EXPECT_EQ(system.output, "");
  EXPECT_EQ(system.open_files(), 0);
  EXPECT_EQ(system.calls(FakeOp::Close), 1);
}

TEST_F(Kvlcmd, LowerCaseLineReplacesAnExistingFile) {
  // The old text differs in content and in the case of its name: the run has to reuse this file,
  // and replace its text rather than add to it or make a second file.
  system.files["Dirs.Lst"] = "an earlier listing, longer than this one will be ... ... ... ... ...";
  EXPECT_EQ(run_kvlcmd(system, {"/c", "dir", "c:\\pcb\\pcbutil", ">dirs.lst"}), 0);
  EXPECT_EQ(system.files["Dirs.Lst"], kPcbutilListing);
  EXPECT_EQ(system.files.count("dirs.lst"), 0u);
}

TEST_F(Kvlcmd, KvlsListingIsTheFileOfExactlyItsName) {
  // A user's case twin is not kvl's listing, beside it or alone.
  system.files["Dirs.Lst"] = "the user's own";
  // The first run finds only the twin and has to create DIRS.LST; the second finds both and has to
  // pick the exact name. The lower-case name in the test above did take over Dirs.Lst.
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 0);
  EXPECT_EQ(system.files["DIRS.LST"], kPcbutilListing);
  EXPECT_EQ(system.files["Dirs.Lst"], "the user's own");
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 0);
  EXPECT_EQ(system.files["Dirs.Lst"], "the user's own");
}

TEST_F(Kvlcmd, WithoutRedirectionWritesStandardOutput) {
  EXPECT_EQ(run("DIR /PCB/PCBUTIL"), 0);
  EXPECT_EQ(system.output, kPcbutilListing);
  EXPECT_EQ(system.calls(FakeOp::OpenForWriting), 0);
}

TEST_F(Kvlcmd, WhatEachPathLists) {
  system.search_results["^0\\*.*"] = {{".", true, 0, kMay94}, {"..", true, 0, kMay94}};
  system.search_results["/\\*.*"] = {{"PCB", true, 0, kMay94}};
  system.search_results["/\\PCB\\PCBUTIL\\*.TXT"] = {{"NEWS.TXT", false, 4096, kMay94}};
  system.search_results["/\\PCB\\PCBUTIL\\NEWS.TXT"] = {{"NEWS.TXT", false, 4096, kMay94}};
  system.search_results["/\\PCB\\PCB*"] = {{"PCBUTIL", true, 0, kMay94}};
  system.search_results["^0\\PCBUTIL"] = {{"PCBUTIL", true, 0, kMay94}};
  // A relative path finds the same entries under its own key, since the fake system doesn't
  // connect the two spellings.
  system.search_results["^0\\PCBUTIL\\*.*"] = system.search_results["/\\PCB\\PCBUTIL\\*.*"];

  const std::string dots =
      ".            <DIR>     05-17-94   9:03a\r\n"
      "..           <DIR>     05-17-94   9:03a\r\n";
  const std::string news = "NEWS     TXT      4096 05-17-94   9:03a\r\n";
  const std::string pcbutil = "PCBUTIL      <DIR>     05-17-94   9:03a\r\n";
  // What follows the header, so that cases can pair the same entries and footer with a header of
  // their own.
  const std::string body = kPcbutilListing.substr(header("C:\\PCB\\PCBUTIL").size());
  const std::string free = "                   123456789 bytes free\r\n";
  struct Case {
    std::string argument;
    std::string listing;
  };
  const Case cases[] = {
      // The current directory, as DOS lists it.
      {"", header("C:\\PCB") + dots + "        2 file(s)          0 bytes\r\n" + free},
      {"C:", header("C:\\PCB") + dots + "        2 file(s)          0 bytes\r\n" + free},
      {".", header("C:\\PCB") + dots + "        2 file(s)          0 bytes\r\n" + free},
      {"C:\\", header("C:\\") + "PCB          <DIR>     05-17-94   9:03a\r\n" +
                   "        1 file(s)          0 bytes\r\n" + free},
      {"C:\\PCB\\PCBUTIL\\", header("C:\\PCB\\PCBUTIL") + body},
      {"C:/PCB/PCBUTIL", header("C:\\PCB\\PCBUTIL") + body},
      {"PCBUTIL", header("C:\\PCB\\PCBUTIL") + body},
      // A pattern, or a file, lists the matches themselves.
      {"C:\\PCB\\PCBUTIL\\*.TXT",
       header("C:\\PCB\\PCBUTIL") + news + "        1 file(s)       4096 bytes\r\n" + free},
      {"C:\\PCB\\PCBUTIL\\NEWS.TXT",
       header("C:\\PCB\\PCBUTIL") + news + "        1 file(s)       4096 bytes\r\n" + free},
      {"C:\\PCB\\PCB*",
       header("C:\\PCB") + pcbutil + "        1 file(s)          0 bytes\r\n" + free},
  };
  for (const Case& c : cases) {
    // Output adds up over runs, so it is emptied before each case.
    system.output.clear();
    EXPECT_EQ(run("DIR " + c.argument), 0) << c.argument;
    EXPECT_EQ(system.output, c.listing) << c.argument;
  }
}

TEST_F(Kvlcmd, FileNotFound) {
  system.search_results["/\\EMPTY"] = {{"EMPTY", true, 0, kMay94}};
  struct Case {
    std::string argument;
    std::string directory;
  };
  // The header names the directory that was searched. For C:\NOSUCH that is the parent, C:\, but a
  // trailing backslash makes NOSUCH itself the directory. C:\EMPTY has an entry of its own and
  // nothing set up for its contents, so it is named itself.
  const Case cases[] = {
      {"C:\\NOSUCH", "C:\\"},
      {"C:\\PCB\\PCBUTIL\\*.ZIP", "C:\\PCB\\PCBUTIL"},
      {"C:\\NOSUCH\\", "C:\\NOSUCH"},
      {"C:\\NOSUCH\\A\\B", "C:\\NOSUCH\\A"},
      // A directory whose entries can't be read.
      {"C:\\EMPTY", "C:\\EMPTY"},
      // Malformed paths: the header shows what was typed.
      {"c:\\a;b", "C:\\A;B"},
      {"C:\\..", "C:\\.."},
      {"C:\\A,B\"C\x01", "C:\\A_B_C_"},
  };
  for (const Case& c : cases) {
    // Without this, a run that wrote nothing could pass on the file left by the case before.
    system.files.clear();
    EXPECT_EQ(run("DIR " + c.argument + " >DIRS.LST"), 1) << c.argument;
    EXPECT_EQ(system.files["DIRS.LST"], header(c.directory) + "File not found\r\n") << c.argument;
  }
  EXPECT_EQ(system.output, "");
}

TEST_F(Kvlcmd, HeaderHidesCommasQuotesAndControlsOfTheCurrentDirectory) {
  system.cwd = "A,B\"C\x1A\x7F";
  system.search_results["^0\\*.*"] = {{".", true, 0, kMay94}};
  EXPECT_EQ(run("DIR"), 0);
  EXPECT_EQ(system.output.substr(0, header("C:\\A_B_C__").size()), header("C:\\A_B_C__"));
}

// A drive's label shows in the header, with the same characters hidden: a
// comma in it would start an entry that the reader takes for a name.
TEST_F(Kvlcmd, HeaderShowsTheVolumeLabel) {
  system.label = "KVL,NEWS     TXT";
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL"), 0);
  EXPECT_TRUE(system.output.starts_with("\r\n Volume in drive C is KVL_NEWS     TXT\r\n"))
      << system.output;
  system.output.clear();
  // A listing that finds nothing has the same header, so the label has to be hidden there as well.
  EXPECT_EQ(run("DIR C:\\NONE"), 1);
  EXPECT_TRUE(system.output.starts_with("\r\n Volume in drive C is KVL_NEWS     TXT\r\n"))
      << system.output;
}

// The message goes to the redirection file, alone: no header comes before it.
TEST_F(Kvlcmd, UnknownDrive) {
  EXPECT_EQ(run("DIR D:\\PCB >DIRS.LST"), 1);
  EXPECT_EQ(system.files["DIRS.LST"], "Invalid drive\r\n");
}

// The command word is checked before the redirection file is opened, so the message goes to
// standard output and DIRS.LST is never created. "DIR/W" fails as well, because no blank ends the
// word after DIR.
TEST_F(Kvlcmd, BadCommandTouchesNoFile) {
  for (const std::string line : {"COPY A B >DIRS.LST", "DIRX C:\\ >DIRS.LST", "DIR/W >DIRS.LST",
                                 "rm -rf / >DIRS.LST", "$(touch X) >DIRS.LST"}) {
    system.output.clear();
    EXPECT_EQ(run(line), 1) << line;
    EXPECT_EQ(system.output, "Bad command or file name\r\n") << line;
  }
  EXPECT_TRUE(system.files.empty());
  EXPECT_TRUE(system.searches.empty());
}

TEST_F(Kvlcmd, ShellTextIsOnlyAPath) {
  EXPECT_EQ(run("DIR $(touch X) `id` & echo >DIRS.LST"), 1);
  EXPECT_TRUE(system.started.empty());
  // The whole argument, blanks and shell signs included, is one upper-cased name in the current
  // directory. It isn't found, so no second search for entries follows.
  EXPECT_EQ(system.searches, std::vector<std::string>{"^0\\$(TOUCH X) `ID` & ECHO"});
  EXPECT_EQ(system.files.size(), 1u);
}

TEST_F(Kvlcmd, UsageWithoutSlashC) {
  EXPECT_EQ(run_kvlcmd(system, {}), 1);
  EXPECT_EQ(run_kvlcmd(system, {"DIR", "C:\\PCB\\PCBUTIL"}), 1);
  // Both runs above print the usage text, one after the other.
  EXPECT_EQ(system.output,
            "Usage: kvlcmd /C <command line>\r\nUsage: kvlcmd /C <command line>\r\n");
  EXPECT_TRUE(system.searches.empty());
}

TEST_F(Kvlcmd, EmptyCommandDoesNothing) {
  EXPECT_EQ(run_kvlcmd(system, {"/C"}), 1);
  // A redirection without a command creates no file, and unlike an unknown command it prints no
  // message.
  EXPECT_EQ(run("   >DIRS.LST"), 1);
  EXPECT_EQ(system.output, "");
  EXPECT_TRUE(system.files.empty());
}

TEST_F(Kvlcmd, RedirectionFileFailures) {
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >   "), 1);
  EXPECT_EQ(system.output, "File creation error\r\n");
  // A name that is empty once its blanks are removed is refused without trying to open anything.
  EXPECT_EQ(system.calls(FakeOp::OpenForWriting), 0);

  system.output.clear();
  system.fail(FakeOp::OpenForWriting, FailureKind::PermissionDenied);
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 1);
  EXPECT_EQ(system.output, "File creation error\r\n");
}

// A listing cut short could pass for a whole one: none is left, the error
// on standard error. With small buffers the failure comes after pieces of
// the listing were written.
TEST_F(Kvlcmd, WriteFailureLeavesNoListing) {
  for (std::size_t buffer : {std::size_t{1} << 20, std::size_t{64}}) {
    SCOPED_TRACE(buffer);
    // A copy for each round, so that neither files nor disk room carry over from the other buffer
    // size.
    FakeSystem full = system;
    full.buffers.command_output = buffer;
    // The listing has 308 bytes: 67 of header, four lines of 41 and 77 of footer. With the large
    // buffer it goes out whole and doesn't fit; with 64 bytes the first pieces fit and a later one
    // fails.
    full.disk_room = 200;
    EXPECT_EQ(run_kvlcmd(full, {"/C", "DIR C:\\PCB\\PCBUTIL >DIRS.LST"}), 1);
    EXPECT_EQ(full.errors, "Disk full\r\n");
    EXPECT_EQ(full.output, "");
    // Holds whether the file was emptied or removed, since looking up a missing name yields an
    // empty string.
    EXPECT_EQ(full.files["DIRS.LST"], "");
    EXPECT_EQ(full.open_files(), 0);
  }
}

TEST_F(Kvlcmd, UnreadableDirectoryListsNothing) {
  // The directory's own entry is found, its entries can't be read: not
  // "File not found", which would read as an empty directory.
  system.fail(FakeOp::FindEntries, FailureKind::PermissionDenied, 1);
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 1);
  EXPECT_EQ(system.files["DIRS.LST"], "");
  EXPECT_EQ(system.errors, "Permission denied\r\n");
  EXPECT_EQ(system.output, "");
  EXPECT_EQ(system.open_files(), 0);
}

// By now every write has succeeded, yet an error reported by the close still counts as a failed
// listing, and the file's text is dropped.
TEST_F(Kvlcmd, CloseFailureLeavesNoListing) {
  system.fail(FakeOp::Close, FailureKind::DeviceIoError, 0, 1);
  EXPECT_EQ(run("DIR C:\\PCB\\PCBUTIL >DIRS.LST"), 1);
  EXPECT_EQ(system.errors, "Device I/O error\r\n");
  EXPECT_EQ(system.files["DIRS.LST"], "");
}

TEST_F(Kvlcmd, LargeDirectoryIsWrittenInFewPieces) {
  std::vector<DosEntry>& entries = system.search_results["/\\BIG\\*.*"];
  entries = {{".", true, 0, kMay94}, {"..", true, 0, kMay94}};
  const int count = 100000;
  std::uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    char name[16];
    // "F" and seven digits fill the eight name columns, so every entry line has the same length
    // and its place can be calculated.
    std::snprintf(name, sizeof name, "F%07d.DAT", i);
    entries.push_back({name, false, static_cast<std::uint64_t>(i) * 1000, kMay94});
    total += static_cast<std::uint64_t>(i) * 1000;
  }
  system.search_results["/\\BIG"] = {{"BIG", true, 0, kMay94}};

  EXPECT_EQ(run("DIR C:\\BIG >DIRS.LST"), 0);
  const std::string& listing = system.files["DIRS.LST"];
  const std::size_t line = 41;  // every entry line is 39 characters and CR LF
  const std::size_t head = header("C:\\BIG").size();
  // The count line takes 38 bytes, since the 13-digit total, 4999950000000, widens its 11-column
  // field by two; the free line takes 41. This one is an ASSERT because the offsets below rely on
  // the size.
  ASSERT_EQ(listing.size(), head + (count + 2) * line + 38 + 41);
  // Skips the two dot entries; entry 54321 has size 54321 * 1000.
  EXPECT_EQ(listing.substr(head + 2 * line + 54321 * line, line),
            "F0054321 DAT  54321000 05-17-94   9:03a\r\n");
  EXPECT_EQ(listing.substr(listing.size() - 79), "   100002 file(s)" + std::to_string(total) +
                                                     " bytes\r\n" +
                                                     "                   123456789 bytes free\r\n");
  // The listing is about 4.1 million bytes, so five writes at most means pieces of some 800,000
  // bytes on average, not one write per line.
  EXPECT_LE(system.calls(FakeOp::Write), 5);

  // Where the host's buffer is small, the same listing in small pieces.
  FakeSystem small = system;
  small.buffers.command_output = 4096;
  // The copy brings along the file and the largest write of the first run; both are reset so that
  // the checks below see this run only. The listing compared against still belongs to the first
  // system.
  small.files.clear();
  small.largest_write = 0;
  EXPECT_EQ(run_kvlcmd(small, {"/C", "DIR C:\\BIG >DIRS.LST"}), 0);
  EXPECT_EQ(small.files["DIRS.LST"], listing);
  EXPECT_LE(small.largest_write, 4096u);
}

}  // namespace
}  // namespace kvl
