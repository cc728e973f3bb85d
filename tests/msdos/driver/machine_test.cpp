// What a run leaves of the machine on the genuine MS-DOS: its memory given
// back (MEM's report and the arena chain the same before and after), every
// interrupt vector and the Ctrl-Break checking as it found them, whether
// the run worked, showed the usage screen or failed before or after the
// interpreter.

#include <gtest/gtest.h>

#include "msdos_session.h"

namespace kvl {
namespace {

TEST(Machine, MemoryAndVectorsAsTheRunFoundThem) {
  if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
  MsdosSession session;
  session.install();
  session.write("FILES\\A.ZIP", "zip");
  session.mkdir("WORK");
  // MEM and VECDUMP run from the same folder each time, so that their own
  // blocks and vectors are the same too.
  const auto look = [](const std::string& name) {
    return "C:\\VECDUMP.COM C:\\" + name + ".VEC\nMEM /DEBUG >C:\\" + name + ".MEM\n";
  };
  // BREAK ON: KVL.COM turns the checking off while it runs.
  session.run("BREAK ON\ncd \\WORK\n" + look("BEFORE") + "C:\\KVL.COM C:\\FILES\n" + look("RUN") +
              "C:\\KVL.COM\n" + look("USAGE") + "C:\\KVL.COM C:\\NOPE\n" + look("NOPE") +
              "SET COMSPEC=C:\\NONE.COM\nC:\\KVL.COM C:\\FILES\nSET COMSPEC=A:\\COMMAND.COM\n" +
              look("SPAWN") + "cd \\\n");
  const std::string vectors = session.read("BEFORE.VEC");
  const std::string memory = session.read("BEFORE.MEM");
  ASSERT_EQ(vectors.size(), 1025u);
  ASSERT_EQ(vectors[1024], 1);
  ASSERT_NE(memory.find("COMMAND"), std::string::npos) << memory;
  ASSERT_EQ(session.read("WORK\\DIRS.KVL"), "C:\\FILES\\A.ZIP\r\n") << "the run worked";
  for (const char* name : {"RUN", "USAGE", "NOPE", "SPAWN"}) {
    SCOPED_TRACE(name);
    const std::string after = session.read(std::string(name) + ".VEC");
    ASSERT_EQ(after.size(), vectors.size());
    for (std::size_t vector = 0; vector < 256; ++vector) {
      EXPECT_EQ(after.substr(vector * 4, 4), vectors.substr(vector * 4, 4))
          << "INT " << std::hex << vector << "h";
    }
    EXPECT_EQ(after[1024], vectors[1024]) << "Ctrl-Break checking";
    EXPECT_EQ(session.read(std::string(name) + ".MEM"), memory);
  }
}

}  // namespace
}  // namespace kvl
