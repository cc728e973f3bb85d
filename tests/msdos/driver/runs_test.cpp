// Whole runs on the genuine MS-DOS: its own COMMAND.COM writes the listing,
// and DIRS.KVL must be what the type passes make of that DOS's own DIR
// listing of the same directory.

#include <gtest/gtest.h>

#include <algorithm>

#include "expected_list.h"
#include "msdos_session.h"

namespace kvl {
namespace {

class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
  }
  MsdosSession session;
};

// The lines of a list file in byte order: DOS's DIR lists in directory
// order, which is the order the files were put on the disk.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(Runs, DirsKvlIsWhatTheTypePassesMakeOfThisDosOwnDir) {
  for (const char* name : {"A.ZIP", "B.TXT", "C.ARJ", "D.LZH", "E.GIF", "F.EXE", "NOEXT", "Z.TXT",
                           "LONGNAME.ZIP", "X.ZI"}) {
    session.write(std::string("FILES\\") + name, name);
  }
  session.mkdir("FILES\\SUB.ZIP");
  session.write("FILES\\SUB.ZIP\\IN.TXT", "not listed");
  session.mkdir("WORK");
  // The genuine COMMAND.COM hands on the blank before a redirection: the
  // target path of the last run ends in it.
  session.run(
      "DIR C:\\FILES >C:\\OWN.LST\n"
      "cd \\WORK\n"
      "DIR ..\\FILES >C:\\OWNREL.LST\n" +
      with_status("C:\\KVL.COM C:\\FILES>NUL", "C:\\FULL.ST") +
      "copy DIRS.KVL C:\\FULL.KVL >NUL\n" + with_status("C:\\KVL.COM ..\\FILES>NUL", "C:\\REL.ST") +
      "copy DIRS.KVL C:\\REL.KVL >NUL\n" +
      with_status("C:\\KVL.COM C:\\FILES >NUL", "C:\\BLANK.ST") + "cd \\\n");

  const TypePassResult full = type_passes_over(session.read("OWN.LST"), "C:\\FILES");
  ASSERT_FALSE(full.failed);
  EXPECT_EQ(status_in(session, "FULL.ST"), "0");
  EXPECT_EQ(session.read("FULL.KVL"), full.list_file);
  EXPECT_EQ(
      sorted_lines(full.list_file),
      (std::vector<std::string>{"C:\\FILES\\A.ZIP", "C:\\FILES\\B.TXT", "C:\\FILES\\C.ARJ",
                                "C:\\FILES\\D.LZH", "C:\\FILES\\E.GIF", "C:\\FILES\\LONGNAME.ZIP",
                                "C:\\FILES\\SUB.ZIP", "C:\\FILES\\Z.TXT"}));

  EXPECT_EQ(status_in(session, "REL.ST"), "0");
  EXPECT_EQ(session.read("REL.KVL"),
            type_passes_over(session.read("OWNREL.LST"), "..\\FILES").list_file);
  EXPECT_EQ(status_in(session, "BLANK.ST"), "0");
  EXPECT_EQ(session.read("WORK\\DIRS.KVL"),
            type_passes_over(session.read("OWN.LST"), "C:\\FILES ").list_file);
  EXPECT_FALSE(session.exists("WORK\\DIRS.LST"));
}

TEST_F(Runs, ADirectoryOfMoreEntriesThanAPassReads) {
  // 1,200 entries: each pass takes the first 1,000 entries of the genuine
  // DIR's listing, its heading lines among them, and no more; the matches
  // past them make the run end with errorlevel 3.
  for (int n = 0; n < 1200; ++n) {
    session.write("BIG\\F" + std::to_string(10000 + n).substr(1) + (n % 2 ? ".ZIP" : ".TXT"), "");
  }
  session.mkdir("WORK");
  session.run("DIR C:\\BIG >C:\\OWN.LST\ncd \\WORK\n" +
              with_status("C:\\KVL.COM C:\\BIG", "C:\\BIG.ST") + "cd \\\n");
  const TypePassResult expected = type_passes_over(session.read("OWN.LST"), "C:\\BIG");
  ASSERT_FALSE(expected.failed);
  // ZIP and TXT entries past the 1,000th: errorlevel 3.
  ASSERT_TRUE(expected.left_out);
  EXPECT_EQ(status_in(session, "BIG.ST"), "3+");
  EXPECT_EQ(session.read("WORK\\DIRS.KVL"), expected.list_file);
  // The heading lines (an empty one before and after) and the "." and
  // ".." lines take 7 of the 1,000 (FreeDOS's heading has a line less).
  EXPECT_EQ(sorted_lines(expected.list_file).size(), MsdosSession::freedos() ? 994u : 993u);
}

TEST_F(Runs, SizesWithThousandsSeparatorsAreReadByTheRules) {
  // 1,200 files of 1,500 bytes. FreeDOS's DIR writes "1,500", and the comma
  // ends the entry, so each file takes two of the 1,000 entries a pass
  // reads: the matches past them make the run end with errorlevel 3.
  for (int n = 0; n < 1200; ++n) {
    session.write("SIZES\\F" + std::to_string(10000 + n).substr(1) + (n % 2 ? ".ZIP" : ".TXT"),
                  std::string(1500, 's'));
  }
  session.mkdir("WORK");
  session.run("DIR C:\\SIZES >C:\\OWN.LST\ncd \\WORK\n" +
              with_status("C:\\KVL.COM C:\\SIZES", "C:\\SIZES.ST") + "cd \\\n");
  const TypePassResult expected = type_passes_over(session.read("OWN.LST"), "C:\\SIZES");
  ASSERT_FALSE(expected.failed);
  EXPECT_EQ(session.read("WORK\\DIRS.KVL"), expected.list_file);
  ASSERT_TRUE(expected.left_out);
  EXPECT_EQ(status_in(session, "SIZES.ST"), "3+");
  if (MsdosSession::freedos()) {
    ASSERT_NE(session.read("OWN.LST").find("1,500"), std::string::npos);
    EXPECT_EQ(sorted_lines(expected.list_file).size(), 497u);
  }
}

}  // namespace
}  // namespace kvl
