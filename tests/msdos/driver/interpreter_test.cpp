// Which interpreter KVL.COM starts on the genuine MS-DOS: COMSPEC's, else
// \COMMAND.COM of the current drive; one that can't be started ends the run
// on the failure screen before anything is written.

#include <gtest/gtest.h>

#include "expected_list.h"
#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Interpreter, ComspecUnsetOrNamingAMissingFile) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  MsdosSession session;
  session.install();
  session.write("FILES\\A.ZIP", "zip");
  session.write("FILES\\B.TXT", "text");
  for (const char* work : {"MISSING", "NONE", "UNSET"}) session.mkdir(work);
  session.answer_prompt("Abort, Retry", "f");
  session.run(
      "DIR C:\\FILES >C:\\OWN.LST\n"
      "cd \\MISSING\nSET COMSPEC=C:\\NONE.COM\n" +
      with_status("C:\\KVL.COM C:\\FILES", "C:\\MISSING.ST") +
      "SET COMSPEC=A:\\COMMAND.COM\nC:\\SCRDUMP.COM C:\\MISSING.DMP\n"
      // No COMSPEC and no C:\COMMAND.COM, then one copied there.
      "cd \\NONE\nSET COMSPEC=\n" +
      with_status("C:\\KVL.COM C:\\FILES", "C:\\NONE.ST") +
      "SET COMSPEC=A:\\COMMAND.COM\nC:\\SCRDUMP.COM C:\\NONE.DMP\n"
      "COPY A:\\COMMAND.COM C:\\ >NUL\n"
      "cd \\UNSET\nSET COMSPEC=\n" +
      with_status("C:\\KVL.COM C:\\FILES", "C:\\UNSET.ST") +
      "SET COMSPEC=A:\\COMMAND.COM\ncd \\\n");
  EXPECT_TRUE(session.prompt_screens().empty());
  for (const char* name : {"MISSING", "NONE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(status_in(session, std::string(name) + ".ST"), "1");
    EXPECT_EQ(session.dump(std::string(name) + ".DMP").text(10),
              "KVL Error --> C:\\FILES  :  Does not exist or is misspelled.");
    EXPECT_FALSE(session.exists(std::string(name) + "\\DIRS.LST"));
    EXPECT_FALSE(session.exists(std::string(name) + "\\DIRS.KVL"));
  }
  EXPECT_EQ(status_in(session, "UNSET.ST"), "0");
  EXPECT_EQ(session.read("UNSET\\DIRS.KVL"),
            type_passes_over(session.read("OWN.LST"), "C:\\FILES").list_file);
  EXPECT_FALSE(session.exists("UNSET\\DIRS.LST"));
}

}  // namespace
}  // namespace kvl
