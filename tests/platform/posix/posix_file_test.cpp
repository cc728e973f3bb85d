// Files by DOS name against real host directories.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/posix/posix_system.h"
#include "support/scratch_directory.h"

namespace kvl {
namespace {

class PosixFiles : public ScratchDirectory {
 protected:
  std::string read_all(std::string_view name) {
    std::unique_ptr<File> in = system.open_for_reading(name);
    std::string text;
    char buffer[3];  // small, so that reading goes on across calls
    while (std::size_t got = in->read(buffer, sizeof buffer)) text.append(buffer, got);
    in->close();
    return text;
  }
  FailureKind failure_of(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const Failure& failure) {
      return failure.kind();
    }
    ADD_FAILURE() << "no failure raised";
    return FailureKind::ReadPastEnd;
  }

  PosixSystem system;
};

TEST_F(PosixFiles, WritesANewFileOfThatSpellingAndReadsItBack) {
  std::unique_ptr<File> out = system.open_for_writing("DIRS.KVL");
  out->write("C:\\PCB\\NEWS.TXT\r\n", 17);
  out->write("", 0);
  out->close();
  out->close();  // a second close does nothing
  EXPECT_EQ(content("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  EXPECT_EQ(read_all("dirs.kvl"), "C:\\PCB\\NEWS.TXT\r\n");
}

TEST_F(PosixFiles, NamesResolveWithoutCase) {
  file("dirs.lst", "old listing, long");
  std::unique_ptr<File> out = system.open_for_writing("DIRS.LST");
  out->write("new", 3);
  out->close();
  EXPECT_FALSE(exists("DIRS.LST"));  // the existing file was emptied and written, no twin made
  EXPECT_EQ(content("dirs.lst"), "new");
  EXPECT_EQ(read_all("DIRS.LST"), "new");
}

TEST_F(PosixFiles, TwinsResolveToTheUpperCaseSpelling) {
  file("Dirs.Lst", "the user's own");
  file("dirs.lst", "also the user's");
  file("DIRS.LST", "the listing");
  EXPECT_EQ(read_all("dirs.lst"), "the listing");
  system.delete_file("dirs.lst");
  EXPECT_FALSE(exists("DIRS.LST"));
  EXPECT_EQ(content("Dirs.Lst"), "the user's own");
  EXPECT_EQ(content("dirs.lst"), "also the user's");
  // Without the upper-case one, the first twin in byte order.
  system.delete_file("DIRS.LST");
  EXPECT_FALSE(exists("Dirs.Lst"));
  EXPECT_TRUE(exists("dirs.lst"));
}

TEST_F(PosixFiles, FailuresOfOpeningAndDeleting) {
  directory("OUT.DIR");
  directory("sub.dir");
  fifo("PIPE");
  EXPECT_EQ(failure_of([&] { system.open_for_reading("DIRS.LST"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.open_for_writing("OUT.DIR"); }), FailureKind::PathFileAccess);
  EXPECT_EQ(failure_of([&] { system.open_for_reading("SUB.DIR"); }), FailureKind::PathFileAccess);
  EXPECT_EQ(failure_of([&] { system.delete_file("DIRS.LST"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.delete_file("SUB.DIR"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.delete_file("PIPE"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.open_for_writing("NOPE/OUT.TXT"); }),
            FailureKind::PathNotFound);
  EXPECT_TRUE(exists("sub.dir"));
  EXPECT_TRUE(exists("PIPE"));
}

TEST_F(PosixFiles, OpeningNeverWaits) {
  // A FIFO without a reader can't be opened for writing; one without a
  // writer opens for reading and reads as empty. Both at once, and what is
  // opened is blocking again.
  fifo("DIRS.KVL");
  fifo("DIRS.LST");
  ::alarm(5);  // an opening that waits ends this test program instead
  EXPECT_EQ(failure_of([&] { system.open_for_writing("DIRS.KVL"); }),
            FailureKind::DeviceUnavailable);
  std::unique_ptr<File> listing = system.open_for_reading("DIRS.LST");
  char byte;
  EXPECT_EQ(listing->read(&byte, 1), 0u);
  std::unique_ptr<File> null = system.open_for_writing("/dev/null");
  null->write("x", 1);
  null->close();
  // A device is written to, never read from: /dev/zero would never end.
  EXPECT_EQ(failure_of([&] { system.open_for_reading("/dev/zero"); }),
            FailureKind::DeviceUnavailable);
  ::alarm(0);
}

TEST_F(PosixFiles, AHostPathResolvesItsLastComponent) {
  directory("Out Dir");
  file("Out Dir/Listing.txt", "old");
  std::unique_ptr<File> out = system.open_for_writing(path("Out Dir/LISTING.TXT"));
  out->write("new", 3);
  out->close();
  EXPECT_EQ(content("Out Dir/Listing.txt"), "new");

  system.open_for_writing("Out Dir/New.Txt")->close();
  EXPECT_TRUE(exists("Out Dir/New.Txt"));
  system.delete_file(path("Out Dir/NEW.TXT"));
  EXPECT_FALSE(exists("Out Dir/New.Txt"));
}

TEST_F(PosixFiles, AWriteErrorIsRaised) {
  std::unique_ptr<File> full = system.open_for_writing("/dev/full");
  EXPECT_EQ(failure_of([&] { full->write("x", 1); }), FailureKind::DiskFull);
}

TEST_F(PosixFiles, DestroyingAFileClosesIt) {
  auto open_descriptors = [] {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
    return count;
  };
  std::size_t before = open_descriptors();
  {
    std::unique_ptr<File> out = system.open_for_writing("A.TXT");
    std::unique_ptr<File> in = system.open_for_reading("A.TXT");
    EXPECT_EQ(open_descriptors(), before + 2);
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace kvl
