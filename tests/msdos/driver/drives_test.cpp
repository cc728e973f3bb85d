// Floppy drives on the genuine MS-DOS, where a disk error is a real
// critical error: drive B: with no disk, the PC with one floppy drive
// (where DOS itself asks for B:'s diskette in A:), a full disk in B:.

#include <gtest/gtest.h>

#include <filesystem>

#include "expected_list.h"
#include "fat_image.h"
#include "hard_disk.h"
#include "msdos_session.h"

namespace kvl {
namespace {

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MsdosSession::available()) GTEST_SKIP() << MsdosSession::missing();
    session.install();
    session.write("FILES\\A.ZIP", "zip");
    session.write("FILES\\B.TXT", "text");
  }
  MsdosSession session;
};

TEST_F(Drives, AnEmptyDriveEndsOnTheFailureScreenWithoutDosQuestion) {
  // Were DOS to ask, Fail would let the session go on.
  session.answer_prompt("Abort, Retry", "f");
  session.run(with_status("C:\\KVL.COM B:\\", "C:\\ROOT.ST") + "C:\\SCRDUMP.COM C:\\ROOT.DMP\n" +
              with_status("C:\\KVL.COM B:", "C:\\DRIVE.ST") + "C:\\SCRDUMP.COM C:\\DRIVE.DMP\n");
  EXPECT_TRUE(session.prompt_screens().empty()) << session.prompt_screens()[0].text(11);
  for (const char* name : {"ROOT", "DRIVE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(status_in(session, std::string(name) + ".ST"), "1");
    const ScreenDump shown = session.dump(std::string(name) + ".DMP");
    ASSERT_TRUE(shown.valid);
    EXPECT_NE(shown.text(10).find(":  Does not exist or is misspelled."), std::string::npos)
        << shown.text(10);
    EXPECT_EQ(shown.row_of("Abort"), 0);
  }
  EXPECT_FALSE(session.exists("DIRS.LST"));
  EXPECT_FALSE(session.exists("DIRS.KVL"));
}

TEST_F(Drives, OnAPcWithOneFloppyDriveDosAsksForTheDisketteReadably) {
  // B: is A:'s drive: DOS asks for B:'s diskette, the host presses a key,
  // and the boot floppy, still in the drive, is listed as B:.
  session.no_drive_b();
  session.answer_prompt("Insert diskette for drive", "spc");
  session.run("DIR B:\\ >C:\\OWN.LST\n" + with_status("C:\\KVL.COM B:", "C:\\B.ST") +
              "C:\\SCRDUMP.COM C:\\B.DMP\n");
  ASSERT_FALSE(session.prompt_screens().empty());
  for (const ScreenDump& shown : session.prompt_screens()) {
    const int row = shown.row_of("Insert diskette for drive");
    ASSERT_GT(row, 0);
    EXPECT_EQ(shown.unreadable_cells(row), "") << shown.text(row);
  }
  EXPECT_EQ(status_in(session, "B.ST"), "0");
  EXPECT_EQ(session.read("DIRS.KVL"), type_passes_over(session.read("OWN.LST"), "B:").list_file);
}

// What a floppy in B: holds after the session.
std::string file_on(const MsdosSession& session, const std::string& image,
                    const std::string& name) {
  std::string error;
  EXPECT_TRUE(DiskImage(image, 0).copy_off(session.scratch() / "b", error)) << error;
  if (!std::filesystem::exists(session.scratch() / ("b/" + name))) return "(none)";
  return session.scratch().read("b/" + name);
}

TEST_F(Drives, AFullDiskInBAsTheTargetAndForTheRunsFiles) {
  // A full disk can be listed. With the run's files on it, the genuine
  // COMMAND.COM leaves an empty DIRS.LST and says nothing: the type passes
  // find no entry.
  const std::string full = session.scratch() / "full.img";
  write_fat_image(full, {{"A.ZIP", "zip"}}, 0);
  session.floppy_b(full);
  session.answer_prompt("Abort, Retry", "f");
  session.run("DIR B: >C:\\OWN.LST\n" + with_status("C:\\KVL.COM B:", "C:\\TARGET.ST") + "B:\n" +
              with_status("C:\\KVL.COM C:\\FILES", "C:\\LIST.ST") +
              "C:\\SCRDUMP.COM C:\\LIST.DMP\nC:\n");
  EXPECT_TRUE(session.prompt_screens().empty());
  EXPECT_EQ(status_in(session, "TARGET.ST"), "0");
  EXPECT_EQ(session.read("DIRS.KVL"), "B:A.ZIP\r\n");
  EXPECT_EQ(session.read("DIRS.KVL"), type_passes_over(session.read("OWN.LST"), "B:").list_file);
  EXPECT_EQ(status_in(session, "LIST.ST"), "1");
  EXPECT_EQ(session.dump("LIST.DMP").text(10),
            "KVL Error --> C:\\FILES  :  Does not exist or is misspelled.");
  EXPECT_EQ(file_on(session, full, "DIRS.LST"), "");
}

TEST_F(Drives, AListingThatFillsTheDiskFailsBeforeThePasses) {
  // One cluster (1 KiB) free: the listing takes it, and the drive it
  // leaves full could have cut it: the run fails before the passes, and
  // no list file is made.
  const std::string nearly = session.scratch() / "nearly.img";
  write_fat_image(nearly, {}, 1);
  session.floppy_b(nearly);
  session.answer_prompt("Abort, Retry", "f");
  session.run("B:\n" + with_status("C:\\KVL.COM C:\\FILES", "C:\\LIST.ST") +
              "C:\\SCRDUMP.COM C:\\LIST.DMP\nC:\n");
  EXPECT_TRUE(session.prompt_screens().empty());
  EXPECT_EQ(status_in(session, "LIST.ST"), "1");
  EXPECT_EQ(session.dump("LIST.DMP").text(10),
            "KVL Error --> C:\\FILES  :  Does not exist or is misspelled.");
  EXPECT_EQ(file_on(session, nearly, "DIRS.KVL"), "(none)");
  EXPECT_NE(file_on(session, nearly, "DIRS.LST").find("A        ZIP"), std::string::npos)
      << "the listing stays after a failure";
}

}  // namespace
}  // namespace kvl
