// Floppy drives on the genuine MS-DOS, where a disk error is a real
// critical error: drive B: with no disk, the PC with one floppy drive
// (where DOS itself asks for B:'s diskette in A:), a full disk in B:.

#include <gtest/gtest.h>

#include <filesystem>

#include "expected_list.h"
#include "fat_image.h"
#include "hard_disk.h"
#include "msdos_session.h"
#include "support/spawn.h"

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

// A 1.44 MB floppy (512-byte clusters) holding `files` and a filler that
// leaves `free_bytes` free; empty when mkfs.fat or mcopy fails.
std::string nearly_full_floppy(const MsdosSession& session, const std::string& name,
                               const std::vector<ImageFile>& files, unsigned free_bytes) {
  constexpr unsigned kCluster = 512;
  constexpr unsigned kClusters = 2847;  // a 1.44 MB FAT12 disk's data area
  const std::string image = session.scratch() / name;
  const std::string folder = session.scratch() / (name + ".files");
  std::filesystem::create_directories(folder);
  unsigned used = 0;
  for (const ImageFile& file : files) {
    session.scratch().write(name + ".files/" + file.name, file.content);
    used += (static_cast<unsigned>(file.content.size()) + kCluster - 1) / kCluster;
  }
  session.scratch().write(name + ".files/FILLER.BIN",
                          std::string((kClusters - used) * kCluster - free_bytes, 'f'));
  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C",
                                                "MTOOLS_SKIP_CHECK=1"};
  if (run_captured({"/usr/sbin/mkfs.fat", "-C", image, "1440"}, "/").status != 0) return {};
  std::string error;
  if (!DiskImage(image, 0).copy_on(folder, error)) return {};
  return image;
}

TEST_F(Drives, AListingCutByAFullDiskLeavesTheEarlierListFileAsItWas) {
  // In B:, 1,024 bytes free beside an earlier DIRS.KVL of 1,536 bytes: the
  // listing of 30 files is cut where the disk fills (MS-DOS says
  // "Insufficient disk space", FreeDOS nothing). The run fails before the
  // passes empty the earlier list file, whose room would let them write.
  std::string earlier;
  while (earlier.size() < 1536) earlier += "B:\\OLD\\EARLIER.ZIP\r\n";
  earlier.resize(1536);
  for (int n = 1; n <= 30; ++n) session.write("N30\\T" + std::to_string(100 + n) + ".TXT", "t");
  const std::string nearly =
      nearly_full_floppy(session, "nearly.img", {{"DIRS.KVL", earlier}}, 1024);
  ASSERT_FALSE(nearly.empty());
  session.floppy_b(nearly);
  session.answer_prompt("Abort, Retry", "f");
  session.run("DIR B: >C:\\B.LST\nB:\n" + with_status("C:\\KVL.COM C:\\N30", "C:\\N30.ST") +
              "C:\\SCRDUMP.COM C:\\N30.DMP\nC:\n");
  EXPECT_TRUE(session.prompt_screens().empty());
  ASSERT_NE(session.read("B.LST").find(MsdosSession::freedos() ? "1,024 bytes free" : "1024 bytes"),
            std::string::npos)
      << session.read("B.LST");
  EXPECT_EQ(status_in(session, "N30.ST"), "1");
  EXPECT_EQ(session.dump("N30.DMP").text(10),
            "KVL Error --> C:\\N30  :  Does not exist or is misspelled.");
  EXPECT_EQ(file_on(session, nearly, "DIRS.KVL"), earlier);
  // The listing stays, cut at the disk's last cluster (MS-DOS at 1,021
  // bytes, FreeDOS at 1,024).
  const std::string listing = file_on(session, nearly, "DIRS.LST");
  EXPECT_GT(listing.size(), 1000u) << listing;
  EXPECT_LE(listing.size(), 1024u);
  EXPECT_EQ(listing.find("bytes free"), std::string::npos) << "the listing was not cut";
}

}  // namespace
}  // namespace kvl
