// KVL.COM with DOSBox's own COMMAND.COM and DIR as the lister: the list
// file must be byte for byte what the type passes make of DOSBox's own
// listing of the same directory, taken in the same session.

#include <gtest/gtest.h>

#include <sstream>

#include "dosbox_session.h"
#include "expected_list.h"
#include "fat_image.h"
#include "screen_dump.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class DosboxDir : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
    session.install();
    for (const char* name : {"NEWS.TXT", "README.TXT", "PICS.GIF", "OLD.ARJ", "SRC.ZIP", "DOC.LZH",
                             "NOTES", "ZIPPED.ZIP"}) {
      session.write(std::string("PCB\\") + name, "data");
    }
    session.mkdir("PCB\\SUB.TXT");
  }
  DosboxSession session;
};

TEST_F(DosboxDir, ListFileIsWhatTheTypePassesMakeOfDirsOwnListing) {
  // 1,200 entries: more than one pass reads (1,000), names of every kind;
  // DIR's listing of them is some 60 KiB.
  const char* extensions[] = {"TXT", "ZIP", "ARJ", "LZH", "GIF", "DOC", ""};
  for (int i = 0; i < 1200; ++i) {
    std::string name = "F" + std::to_string(10000 + i).substr(1);
    const char* extension = extensions[i % 7];
    if (*extension) name += std::string(".") + extension;
    session.write("BIG\\" + name, std::string(static_cast<std::size_t>(i % 5), 'x'));
  }
  session.mkdir("R1");
  session.mkdir("R2");
  session.mkdir("R3");
  session.run(
      "@echo off\n"
      "cd \\R1\n"
      "DIR C:\\BIG >C:\\BIG.REF\n" +
      with_status("C:\\KVL.COM C:\\BIG >OUT.TXT", "C:\\BIG.ST") +
      // The same run on the screen, measured.
      "cd \\R3\nC:\\KVLMEM.COM C:\\BIG\n" +
      "cd \\R2\n"
      "DIR C:\\PCB >C:\\PCB.REF\n" +
      // A lower-case tail: the target path is upper-cased.
      with_status("C:\\KVL.COM c:\\pcb >OUT.TXT", "C:\\PCB.ST") + "cd \\\n");

  const std::string big_listing = session.read("BIG.REF");
  ASSERT_NE(big_listing.find("F1199"), std::string::npos) << "DIR's listing of 1,200 entries";
  const TypePassResult big = type_passes_over(big_listing, "C:\\BIG");
  ASSERT_FALSE(big.failed);
  // Matches past the 1,000th entry: the list as the limit makes it, and
  // errorlevel 3.
  ASSERT_TRUE(big.left_out);
  EXPECT_EQ(status_in(session, "BIG.ST"), "3+");
  ASSERT_FALSE(big.list_file.empty());
  EXPECT_EQ(session.read("R1\\DIRS.KVL"), big.list_file);
  EXPECT_FALSE(session.exists("R1\\DIRS.LST")) << "the listing is deleted";
  // Its headroom in the one segment: at least 2 KiB of heap and of stack
  // never used (the heap holds some 12 KiB, the stack 10 KiB).
  EXPECT_EQ(session.read("R3\\DIRS.KVL"), big.list_file);
  std::istringstream memory(session.read("R3\\MEMUSE.OUT"));
  std::size_t heap_highest = 0, heap_capacity = 0, stack_unused = 0;
  ASSERT_TRUE(memory >> heap_highest >> heap_capacity >> stack_unused)
      << session.read("R3\\MEMUSE.OUT");
  EXPECT_GE(heap_capacity, heap_highest + 2048) << heap_highest << " of " << heap_capacity;
  EXPECT_GE(stack_unused, 2048u);
  EXPECT_EQ(session.read("R1\\OUT.TXT")
                .substr(session.read("R1\\OUT.TXT").size() - kProgress.size() - kDone.size()),
            kProgress + kDone);

  EXPECT_EQ(status_in(session, "PCB.ST"), "0");
  const TypePassResult pcb = type_passes_over(session.read("PCB.REF"), "C:\\PCB");
  ASSERT_FALSE(pcb.failed);
  EXPECT_NE(pcb.list_file.find("C:\\PCB\\SUB.TXT\r\n"), std::string::npos)
      << "a directory named like a text is listed like one";
  EXPECT_EQ(session.read("R2\\DIRS.KVL"), pcb.list_file);
  // The path check's hidden listing, which redirected output receives too,
  // ends with the drive's free space as DIR gives it.
  const std::string reference = session.read("PCB.REF");
  const std::size_t free_at = reference.rfind(" Bytes free");
  ASSERT_NE(free_at, std::string::npos) << reference;
  std::string free_bytes;
  for (std::size_t at = reference.rfind(')', free_at) + 1; at < free_at; ++at) {
    if (reference[at] >= '0' && reference[at] <= '9') free_bytes += reference[at];
  }
  EXPECT_NE(session.read("R2\\OUT.TXT").find(" " + free_bytes + " Bytes free\r\n"),
            std::string::npos)
      << session.read("R2\\OUT.TXT") << reference.substr(free_at - 40);
}

// DOSBox's FAT drive keeps the attributes an image gives its entries: a
// directory is one whatever else its attribute holds.
TEST_F(DosboxDir, ReadOnlyAndArchivedDirectoriesAreDirectories) {
  write_fat_image(session.host_path("ATTR.IMG"),
                  {{"RODIR", "", false, 0x11}, {"ARCDIR", "", false, 0x30}, {"PLAIN.TXT", "text"}},
                  300);
  session.mount_floppy(session.host_path("ATTR.IMG"));
  session.write("LISTING.IN", "PLAIN    TXT         4 12-24-26   9:00p\r\n");
  session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\n" +
              with_status("C:\\KVL.COM A: >OUT.TXT", "C:\\ST") + "set COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "ST"), "0");
  // The path check's cells, which redirected output receives.
  const std::string out = session.read("OUT.TXT");
  for (const char* cell : {"RODIR       <DIR> ", "ARCDIR      <DIR> ", "PLAIN   .TXT      "})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << " in\n" << out;
}

TEST_F(DosboxDir, UsageScreensFailuresAndTheInterpreterOfComspec) {
  for (const char* directory : {"H1", "U1", "U2", "M1", "M2", "S1", "S2"}) session.mkdir(directory);
  session.run(
      "@echo off\n"
      "cd \\H1\n" +
      with_status("C:\\KVL.COM /? >OUT.TXT", "C:\\H1.ST") + "cd \\U1\n" +
      with_status("C:\\KVL.COM >OUT.TXT", "C:\\U1.ST") + "cd \\U2\n" +
      with_status("C:\\KVL.COM C:\\PCB\\ >OUT.TXT", "C:\\U2.ST") + "cd \\M1\n" +
      with_status("C:\\KVL.COM C:\\NOPE >OUT.TXT", "C:\\M1.ST") + "cd \\M2\n" +
      with_status("C:\\KVL.COM Q:\\PCB >OUT.TXT", "C:\\M2.ST") +
      "cd \\S1\n"
      "set COMSPEC=C:\\NOPE\\NONE.COM\n" +
      with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\S1.ST") + "set COMSPEC=\n" + "cd \\S2\n" +
      with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\S2.ST") +
      "set COMSPEC=Z:\\COMMAND.COM\n"
      "cd \\\n");

  // Asking for help: the usage screen without an error row, status 0.
  EXPECT_EQ(status_in(session, "H1.ST"), "0");
  EXPECT_EQ(session.read("H1\\OUT.TXT"), help_screen());
  EXPECT_EQ(status_in(session, "U1.ST"), "2");
  EXPECT_EQ(
      session.read("U1\\OUT.TXT").substr(session.read("U1\\OUT.TXT").find("\xDA")),
      banner() + usage_lines() + "KVL Error --> \r\n You must enter a valid drive and path.\r\n");
  EXPECT_EQ(status_in(session, "U2.ST"), "2");
  EXPECT_NE(session.read("U2\\OUT.TXT")
                .find("KVL Error --> \r\n You do not need to add the trailing "
                      "backslash.\r\n"),
            std::string::npos);
  for (const char* run : {"H1", "U1", "U2"}) {
    EXPECT_FALSE(session.exists(std::string(run) + "\\DIRS.KVL")) << run;
    EXPECT_FALSE(session.exists(std::string(run) + "\\DIRS.LST")) << run;
  }

  EXPECT_EQ(status_in(session, "M1.ST"), "1");
  EXPECT_NE(session.read("M1\\OUT.TXT").find(failure_screen("C:\\NOPE")), std::string::npos);
  EXPECT_EQ(status_in(session, "M2.ST"), "1");
  EXPECT_NE(session.read("M2\\OUT.TXT").find(failure_screen("Q:\\PCB")), std::string::npos);
  EXPECT_EQ(session.read("M2\\OUT.TXT").find(failure_screen("Q:\\PCB")), 0u)
      << "a drive that does not exist fails before the current-directory line";

  // COMSPEC naming a missing program, and no COMSPEC with no C:\COMMAND.COM.
  for (const char* run : {"S1", "S2"}) {
    EXPECT_EQ(status_in(session, std::string(run) + ".ST"), "1") << run;
    const std::string out = session.read(std::string(run) + "\\OUT.TXT");
    EXPECT_NE(out.find(banner()), std::string::npos) << run;
    EXPECT_NE(out.find(failure_screen("C:\\PCB")), std::string::npos) << run;
    EXPECT_FALSE(session.exists(std::string(run) + "\\DIRS.KVL")) << run;
  }
}

TEST_F(DosboxDir, WithoutComspecTheCurrentDrivesCommandComIsStarted) {
  session.copy_in(DosboxSession::test_program("STANDIN.COM"), "COMMAND.COM");
  session.write("LISTING.IN", "STANDIN  TXT      4096 12-24-26   9:00p\r\n");
  session.write("MEMORY.IN", "");
  // Ctrl-Break checking on: KVL.COM turns it off while it runs, and gives
  // the interpreter and whatever runs after it the state it found.
  session.run("@echo off\nC:\\BREAK.COM ON\nset COMSPEC=\nC:\\SPY.COM I\n" +
              with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\ST") +
              "C:\\SPY.COM R SPY.OUT\nC:\\SCRDUMP.COM AFTER.DMP\nC:\\BREAK.COM OFF\n");
  EXPECT_EQ(status_in(session, "ST"), "0");
  EXPECT_EQ(session.read("TAIL.BIN"), "\x17/C DIR C:\\PCB >DIRS.LST\r");
  EXPECT_EQ(session.read("DIRS.KVL"), "C:\\PCB\\STANDIN.TXT\r\n");
  // While the interpreter runs, KVL.COM holds its one 64 KiB segment
  // (1000h paragraphs) and has given back the rest.
  const std::string memory = session.read("MEMORY.OUT");
  EXPECT_EQ(memory.substr(0, 5), "1000 ");
  EXPECT_EQ(memory.substr(10, 1), "1") << "the interpreter runs with the checking as it was";
  EXPECT_EQ(memory.substr(12, 2), "00") << "and with the system's INT 23h and INT 24h handlers";
  EXPECT_EQ(memory.substr(15, 2), "11") << "the very vectors KVL.COM started with";
  EXPECT_EQ(memory.substr(18, 2), "11") << "and KVL.COM's own two FCBs";
  EXPECT_TRUE(parse_screen_dump(session.read("AFTER.DMP")).break_checking);
  // Back from the interpreter, as KVL.COM opens the listing: its own
  // handlers again, the checking off.
  EXPECT_EQ(session.read("SPY.OUT"), "1 0 11\r\n");
}

}  // namespace
}  // namespace kvl
