// The longest target paths on the genuine MS-DOS: the interpreter tail with
// its CR must fit the child's 127 bytes (PSP 81h-FFh), so a target path of
// 109 characters runs and one of 110 or 111 is refused before anything
// starts. COMMAND.COM reads a tail whose CR falls outside as no command.

#include <gtest/gtest.h>

#include "expected_list.h"
#include "long_path.h"
#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Paths, TheTailAndItsCrFitOrNothingStarts) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  MsdosSession session;
  session.install();
  session.write("ROOT.TXT", "root");
  session.mkdir("PCB");
  session.mkdir("PCBX");
  std::string batch;
  for (int length : {109, 110, 111}) {
    const std::string work = "W" + std::to_string(length);
    session.mkdir(work);
    session.write(work + "\\DIRS.LST", "kept by an earlier run");
    batch += "cd \\" + work + "\n" +
             with_status("C:\\KVL.COM " + path_of_length(length), "C:\\" + work + ".ST") +
             "C:\\SCRDUMP.COM C:\\" + work + ".DMP\n";
  }
  session.run("DIR " + path_of_length(109) + " >C:\\OWN.LST\n" + batch + "cd \\\n");

  ASSERT_EQ(path_of_length(109).size(), 109u);
  EXPECT_EQ(status_in(session, "W109.ST"), "0");
  const TypePassResult expected = type_passes_over(session.read("OWN.LST"), path_of_length(109));
  ASSERT_NE(expected.list_file.find("\\..\\ROOT.TXT\r\n"), std::string::npos);
  EXPECT_EQ(session.read("W109\\DIRS.KVL"), expected.list_file);
  EXPECT_FALSE(session.exists("W109\\DIRS.LST"));

  for (int length : {110, 111}) {
    SCOPED_TRACE(length);
    const std::string work = "W" + std::to_string(length);
    ASSERT_EQ(path_of_length(length).size(), static_cast<std::size_t>(length));
    EXPECT_EQ(status_in(session, work + ".ST"), "1");
    EXPECT_FALSE(session.exists(work + "\\DIRS.KVL"));
    EXPECT_EQ(session.read(work + "\\DIRS.LST"), "kept by an earlier run");
    const ScreenDump shown = session.dump(work + ".DMP");
    ASSERT_TRUE(shown.valid);
    EXPECT_EQ(shown.text(10), "KVL Error -->");
    EXPECT_EQ(shown.text(11), " " + path_of_length(length).substr(0, 79));
  }
}

}  // namespace
}  // namespace kvl
