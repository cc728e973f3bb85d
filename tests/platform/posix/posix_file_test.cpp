// Files by DOS name against real host directories.

#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/posix_system.h"
#include "support/scratch_directory.h"

namespace kvl {
namespace {

// What a neighbour's swap keeps open (a FIFO's partner).
Descriptor g_partner;

class PosixFiles : public ScratchDirectory {
 protected:
  void TearDown() override {
    set_between_look_and_open(nullptr);
    ScratchDirectory::TearDown();
  }
  // `swap` runs once, between the look at `run_file` and its opening.
  void swap_at_opening(const char* run_file, void (*swap)(int directory, const char* name)) {
    g_swap = swap;
    g_swapped_name = run_file;
    set_between_look_and_open([](int directory, const char* name) {
      if (g_swap == nullptr || g_swapped_name != name) return;
      auto once = g_swap;
      g_swap = nullptr;
      once(directory, name);
    });
  }
  static inline void (*g_swap)(int, const char*) = nullptr;
  static inline std::string g_swapped_name;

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
  EXPECT_EQ(read_all("DIRS.KVL"), "C:\\PCB\\NEWS.TXT\r\n");
  // Opened again, it is emptied first.
  out = system.open_for_writing("DIRS.KVL");
  out->write("x", 1);
  out->close();
  EXPECT_EQ(content("DIRS.KVL"), "x");
}

// The run's own files are the host files of exactly their spelling; a case
// twin is a user's file, whether it stands beside one or alone.
TEST_F(PosixFiles, CaseTwinsOfTheRunsFilesAreLeftAlone) {
  file("Dirs.Lst", "the user's own");
  file("dirs.kvl", "also the user's");
  EXPECT_EQ(failure_of([&] { system.open_for_reading("DIRS.LST"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.delete_file("DIRS.LST"); }), FailureKind::FileNotFound);
  std::unique_ptr<File> out = system.open_for_writing("DIRS.KVL");
  out->write("new", 3);
  out->close();
  EXPECT_EQ(content("DIRS.KVL"), "new");

  file("DIRS.LST", "the listing");
  EXPECT_EQ(read_all("DIRS.LST"), "the listing");
  system.delete_file("DIRS.LST");
  EXPECT_FALSE(exists("DIRS.LST"));
  EXPECT_EQ(content("Dirs.Lst"), "the user's own");
  EXPECT_EQ(content("dirs.kvl"), "also the user's");
}

// A name the user typed: its upper-case spelling, else the first twin in
// byte order, else a new file of the spelling typed.
TEST_F(PosixFiles, TypedNamesResolveWithoutCase) {
  file("out.lst", "old");
  file("Out.lst", "old too");
  std::unique_ptr<File> out = system.open_typed_for_writing("OUT.LST");
  out->write("new", 3);
  out->close();
  EXPECT_FALSE(exists("OUT.LST"));
  EXPECT_EQ(content("Out.lst"), "new");
  EXPECT_EQ(content("out.lst"), "old");

  file("OUT.LST", "upper");
  system.open_typed_for_writing("out.lst")->close();
  EXPECT_EQ(content("OUT.LST"), "");
  EXPECT_EQ(content("out.lst"), "old");

  system.open_typed_for_writing("New.Txt")->close();
  EXPECT_TRUE(exists("New.Txt"));
}

TEST_F(PosixFiles, FailuresOfOpeningAndDeleting) {
  directory("OUT.DIR");
  directory("SUB.DIR");
  EXPECT_EQ(failure_of([&] { system.open_for_reading("DIRS.LST"); }), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of([&] { system.open_for_writing("OUT.DIR"); }), FailureKind::PathFileAccess);
  EXPECT_EQ(failure_of([&] { system.open_for_reading("SUB.DIR"); }), FailureKind::PathFileAccess);
  EXPECT_EQ(failure_of([&] { system.delete_file("DIRS.LST"); }), FailureKind::FileNotFound);
  // A directory of that name is refused, never "none there".
  EXPECT_EQ(failure_of([&] { system.delete_file("SUB.DIR"); }), FailureKind::PermissionDenied);
  EXPECT_EQ(failure_of([&] { system.open_for_writing("NOPE/OUT.TXT"); }),
            FailureKind::PathNotFound);
  EXPECT_TRUE(exists("SUB.DIR"));
}

TEST_F(PosixFiles, AFifoIsDeletedLikeAFile) {
  fifo("DIRS.LST");
  system.delete_file("DIRS.LST");
  EXPECT_FALSE(exists("DIRS.LST"));
}

// No run file is read, written, emptied or deleted through a symbolic link,
// nor written into anything but a regular file: each is refused, and
// neither the link nor what it names is touched.
TEST_F(PosixFiles, NothingGoesThroughALinkOrIntoAFifo) {
  struct Case {
    const char* name;
    const char* target;  // of the link named DIRS.KVL / DIRS.LST; null: a FIFO
  };
  const Case cases[] = {
      {"link_to_a_file", "PRECIOUS"},
      {"dangling_link", "NOWHERE"},
      {"link_to_a_directory", "FOLDER"},
      {"fifo_with_a_reader", nullptr},
  };
  file("PRECIOUS", "keep me");
  directory("FOLDER");
  ::alarm(5);  // an opening that waits ends this test program instead
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* run_file : {"DIRS.KVL", "DIRS.LST"}) {
      SCOPED_TRACE(run_file);
      std::filesystem::remove(path(run_file));
      Descriptor reader;
      if (c.target) {
        link(c.target, run_file);
      } else {
        fifo(run_file);
        reader = Descriptor(::open(path(run_file).c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_TRUE(reader.valid());
      }
      const FailureKind expected =
          c.target ? FailureKind::PathFileAccess : FailureKind::DeviceUnavailable;
      EXPECT_EQ(failure_of([&] { system.open_for_writing(run_file); }), expected);
      EXPECT_NE(failure_of([&] { system.open_for_reading(run_file); }), FailureKind::ReadPastEnd);
      if (c.target) {
        EXPECT_EQ(failure_of([&] { system.delete_file(run_file); }), FailureKind::PathFileAccess);
        std::error_code no_link;
        EXPECT_EQ(std::filesystem::read_symlink(path(run_file), no_link), c.target);
      }
    }
  }
  ::alarm(0);
  EXPECT_EQ(content("PRECIOUS"), "keep me");
  EXPECT_FALSE(exists("NOWHERE"));
  EXPECT_TRUE(std::filesystem::is_empty(path("FOLDER")));
}

// A run file with a second name (a hard link to someone's file) is never
// emptied or written, whether the link is there before or made between the
// look at the file and its opening; the other name keeps its content. Its
// listing may be read, and deleted: that removes one name only.
TEST_F(PosixFiles, AFileWithAnotherNameIsNeverWritten) {
  for (bool meanwhile : {false, true}) {
    SCOPED_TRACE(meanwhile ? "linked between the look and the opening" : "linked before");
    for (const char* run_file : {"DIRS.KVL", "DIRS.LST"}) {
      SCOPED_TRACE(run_file);
      std::filesystem::remove(path(run_file));
      file("VICTIM.TXT", "keep me");
      if (meanwhile) {
        file(run_file, "mine");
        swap_at_opening(run_file, [](int directory, const char* name) {
          ::unlinkat(directory, name, 0);
          ::linkat(directory, "VICTIM.TXT", directory, name, 0);
        });
      } else {
        std::filesystem::create_hard_link(path("VICTIM.TXT"), path(run_file));
      }
      EXPECT_EQ(failure_of([&] { system.open_for_writing(run_file); }),
                FailureKind::PathFileAccess);
      set_between_look_and_open(nullptr);
      EXPECT_EQ(content("VICTIM.TXT"), "keep me");
      EXPECT_EQ(content(run_file), "keep me");
    }
  }
  EXPECT_EQ(read_all("DIRS.LST"), "keep me");
  system.delete_file("DIRS.LST");
  EXPECT_EQ(content("VICTIM.TXT"), "keep me");
  // A name the user typed is written as a shell writes it, links and all.
  std::unique_ptr<File> out = system.open_typed_for_writing("DIRS.KVL");
  out->write("new", 3);
  out->close();
  EXPECT_EQ(content("VICTIM.TXT"), "new");
}

// A neighbour who swaps a FIFO in for the run file after its kind was
// looked at gets a refusal: the opened file is looked at again. No opening
// or read waits for the FIFO's partner.
TEST_F(PosixFiles, AFifoSwappedInBeforeTheOpeningIsRefused) {
  ::alarm(5);  // an opening or a read that waits ends this test program instead
  for (const char* run_file : {"DIRS.KVL", "DIRS.LST"}) {
    SCOPED_TRACE(run_file);
    std::filesystem::remove(path(run_file));
    file(run_file, "A        ZIP\r\n");
    // Held open for reading and writing: an opening either way succeeds at once.
    swap_at_opening(run_file, [](int directory, const char* name) {
      ::unlinkat(directory, name, 0);
      ::mkfifoat(directory, name, 0600);
      g_partner = Descriptor(::openat(directory, name, O_RDWR | O_NONBLOCK));
    });
    const bool listing = std::string_view(run_file) == "DIRS.LST";
    EXPECT_EQ(failure_of([&] {
                if (listing) {
                  read_all(run_file);
                } else {
                  system.open_for_writing(run_file)->write("x", 1);
                }
              }),
              FailureKind::DeviceUnavailable);
    set_between_look_and_open(nullptr);
    g_partner = Descriptor();
  }
  ::alarm(0);
}

// A name the user typed is written as a shell's ">" writes it: through a
// link, into a device.
TEST_F(PosixFiles, ATypedNameIsWrittenThroughALink) {
  file("PRECIOUS", "old");
  link("PRECIOUS", "OUT.TXT");
  std::unique_ptr<File> out = system.open_typed_for_writing("OUT.TXT");
  out->write("new", 3);
  out->close();
  EXPECT_EQ(content("PRECIOUS"), "new");
}

TEST_F(PosixFiles, OpeningNeverWaits) {
  // A FIFO without a reader can't be opened for writing. No FIFO is read
  // as a listing, with or without a writer: one held by an idle writer
  // would be read for ever. What is opened is blocking again.
  fifo("DIRS.KVL");
  fifo("DIRS.LST");
  ::alarm(5);  // an opening or a read that waits ends this test program instead
  EXPECT_EQ(failure_of([&] { system.open_for_writing("DIRS.KVL"); }),
            FailureKind::DeviceUnavailable);
  EXPECT_EQ(failure_of([&] { system.open_for_reading("DIRS.LST"); }),
            FailureKind::DeviceUnavailable);
  Descriptor writer(::open(path("DIRS.LST").c_str(), O_RDWR | O_NONBLOCK));
  ASSERT_TRUE(writer.valid());
  EXPECT_EQ(failure_of([&] { system.open_for_reading("DIRS.LST"); }),
            FailureKind::DeviceUnavailable);
  std::unique_ptr<File> null = system.open_typed_for_writing("/dev/null");
  null->write("x", 1);
  null->close();
  // A device the user names is written to; none is read: /dev/zero would
  // never end.
  EXPECT_EQ(failure_of([&] { system.open_for_reading("/dev/zero"); }),
            FailureKind::DeviceUnavailable);
  ::alarm(0);
}

TEST_F(PosixFiles, AHostPathResolvesItsLastComponent) {
  directory("Out Dir");
  file("Out Dir/Listing.txt", "old");
  std::unique_ptr<File> out = system.open_typed_for_writing(path("Out Dir/LISTING.TXT"));
  out->write("new", 3);
  out->close();
  EXPECT_EQ(content("Out Dir/Listing.txt"), "new");

  system.open_for_writing(path("Out Dir/NEW.TXT"))->close();
  EXPECT_TRUE(exists("Out Dir/NEW.TXT"));
  system.delete_file(path("Out Dir/NEW.TXT"));
  EXPECT_FALSE(exists("Out Dir/NEW.TXT"));
}

TEST_F(PosixFiles, AWriteErrorIsRaised) {
  std::unique_ptr<File> full = system.open_typed_for_writing("/dev/full");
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
