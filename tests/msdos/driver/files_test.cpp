// The run's files on the genuine MS-DOS, whose own ATTRIB sets the
// read-only attribute and whose file system refuses to write or delete
// such a file: a read-only DIRS.KVL or DIRS.LST ends the run on the
// failure screen and keeps its content.

#include <gtest/gtest.h>

#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Files, ReadOnlyListFileAndListingRefuseAndKeepTheirContent) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  MsdosSession session;
  session.install();
  session.write("FILES\\A.ZIP", "zip");
  session.write("RO\\DIRS.KVL", "earlier lines\r\n");
  session.write("ROLST\\DIRS.LST", "kept by an earlier run");
  session.answer_prompt("Abort, Retry", "f");
  session.run("cd \\RO\nATTRIB +R DIRS.KVL\n" + with_status("C:\\KVL.COM C:\\FILES", "C:\\RO.ST") +
              "C:\\SCRDUMP.COM C:\\RO.DMP\n"
              "cd \\ROLST\nATTRIB +R DIRS.LST\n" +
              with_status("C:\\KVL.COM C:\\FILES", "C:\\ROLST.ST") +
              "C:\\SCRDUMP.COM C:\\ROLST.DMP\ncd \\\n");
  EXPECT_TRUE(session.prompt_screens().empty());
  for (const char* name : {"RO", "ROLST"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(status_in(session, std::string(name) + ".ST"), "1");
    EXPECT_EQ(session.dump(std::string(name) + ".DMP").text(10),
              "KVL Error --> C:\\FILES  :  Does not exist or is misspelled.");
  }
  EXPECT_EQ(session.read("RO\\DIRS.KVL"), "earlier lines\r\n");
  EXPECT_EQ(session.attributes("RO/DIRS.KVL"), "AR");
  EXPECT_TRUE(session.exists("RO\\DIRS.LST")) << "the listing stays after a failure";
  // The earlier listing can't be deleted: the interpreter never ran.
  EXPECT_EQ(session.read("ROLST\\DIRS.LST"), "kept by an earlier run");
  EXPECT_EQ(session.attributes("ROLST/DIRS.LST"), "AR");
  EXPECT_FALSE(session.exists("ROLST\\DIRS.KVL"));
}

}  // namespace
}  // namespace kvl
