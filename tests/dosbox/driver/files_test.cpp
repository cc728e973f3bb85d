// The run's files: a read-only DIRS.KVL refuses, a disk that fills up
// (a floppy image on A:) while the path lines are written ends with the
// failure screen and the last-resort message, and a listing that left its
// drive full fails the run before the passes empty the earlier list.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "expected_list.h"
#include "full_disk.h"
#include "support/expected_text.h"

namespace kvl {
namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
    session.install();
  }
  DosboxSession session;
};

TEST_F(Files, AReadOnlyListFileRefusesAndKeepsItsContent) {
  session.write("RO\\LISTING.IN", "NEWS     TXT      4096 12-24-26   9:00p\r\n");
  session.write("RO\\DIRS.KVL", "earlier lines\r\n");
  session.mkdir("PCB");
  // The helper sets the attribute as a DOS user would; DOSBox's drive
  // keeps it only as the host file's permissions.
  session.make_read_only("RO\\DIRS.KVL");
  session.run_unprivileged();
  session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\ncd \\RO\n" +
              with_status("C:\\SETRO.COM DIRS.KVL", "C:\\SETRO.ST") +
              with_status("C:\\KVL.COM C:\\PCB >OUT.TXT", "C:\\RO.ST") +
              "cd \\\nset COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "SETRO.ST"), "0");
  EXPECT_EQ(status_in(session, "RO.ST"), "1");
  EXPECT_NE(session.read("RO\\OUT.TXT").find(failure_screen("C:\\PCB")), std::string::npos);
  EXPECT_EQ(session.read("RO\\DIRS.KVL"), "earlier lines\r\n");
  EXPECT_TRUE(session.exists("RO\\DIRS.LST")) << "the listing stays after a failure";
}

TEST_F(Files, AFullDiskEndsInTheLastResortMessage) {
  write_full_disk_image(session.host_path("FULL.IMG"));
  session.mount_floppy(session.host_path("FULL.IMG"));
  session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\nA:\n" +
              with_status("C:\\KVL.COM A: >C:\\FULL.OUT", "C:\\FULL.ST") +
              "copy A:\\DIRS.KVL C:\\FULL.KVL >NUL\nC:\nset COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "FULL.ST"), "1");
  const std::string out = session.read("FULL.OUT");
  EXPECT_NE(out.find(failure_screen("A:") +
                     "\r\nDisk full in line 400 of module KVL      at address 0000:0102\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Hit any key"), std::string::npos) << "no key prompt on redirected output";
  const TypePassResult all = type_passes_over(kFullDiskListing, "A:");
  ASSERT_TRUE(all.failed);
  const std::string kept = session.read("FULL.KVL");
  EXPECT_EQ(kept.size(), kFullDiskListRoom);
  EXPECT_EQ(all.list_file.substr(0, kept.size()), kept) << "what fitted, in order";
}

// A listing that left the drive without a free cluster may have been cut
// there: the run fails before the passes, and the earlier DIRS.KVL, whose
// room only their emptying would free, stays as it was. (A hidden DIRS.LST,
// which genuine DOS's delete skips, DOSBox deletes like any file.)
TEST_F(Files, AListingThatLeftTheDriveFullIsNotRead) {
  write_fat_image(session.host_path("A.IMG"),
                  {{"LISTING.IN", kFullDiskListing}, {"DIRS.KVL", "precious\r\n"}},
                  kListingClusters);
  session.mount_floppy(session.host_path("A.IMG"));
  session.run("@echo off\nset COMSPEC=C:\\STANDIN.COM\nA:\n" +
              with_status("C:\\KVL.COM A: >C:\\OUT.TXT", "C:\\RUN.ST") +
              "copy A:\\DIRS.KVL C:\\KEPT.KVL >NUL\ncopy A:\\DIRS.LST C:\\KEPT.LST >NUL\n"
              "C:\nset COMSPEC=Z:\\COMMAND.COM\n");
  EXPECT_EQ(status_in(session, "RUN.ST"), "1");
  const std::string out = session.read("OUT.TXT");
  EXPECT_TRUE(out.ends_with(failure_screen("A:"))) << out;
  EXPECT_EQ(progress_lines_in(out), 0) << out;
  EXPECT_EQ(session.read("KEPT.KVL"), "precious\r\n");
  EXPECT_EQ(session.read("KEPT.LST"), kFullDiskListing) << "the listing stays after a failure";
}

}  // namespace
}  // namespace kvl
