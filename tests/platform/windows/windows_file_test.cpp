// Files of the current directory, named the DOS way, on Windows.

#include "platform/windows/windows_file.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/windows/windows_system.h"
#include "scratch_directory.h"

namespace kvl {
namespace {

using WindowsFiles = ScratchDirectory;

// Runs the operation and returns the kind of the Failure it throws; an exception of another type
// passes through and ends the test.
FailureKind kind_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.kind();
  }
  // This marks the test as failed but does not stop it, so a value still has to be returned.
  ADD_FAILURE() << "nothing raised";
  return FailureKind::ReadPastEnd;
}

TEST_F(WindowsFiles, WrittenReadAndDeletedUnderAnyCase) {
  WindowsSystem system;
  // The old content is 15 bytes and the new one 10, so a file that was not cut to zero on opening
  // would show a leftover tail.
  file(L"DIRS.KVL", "earlier content");
  std::unique_ptr<File> out = system.open_for_writing("dirs.kvl");
  out->write("C:\\A.ZIP\r\n", 10);
  out->close();
  EXPECT_EQ(content(L"DIRS.KVL"), "C:\\A.ZIP\r\n");

  std::unique_ptr<File> in = system.open_for_reading("Dirs.Kvl");
  char buffer[64];
  // Asking for 64 bytes yields the 10 there are, and the next read returns 0 at the end without
  // raising a failure.
  EXPECT_EQ(in->read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(in->read(buffer, sizeof buffer), 0u);
  // Closed before the deletion, since Windows can refuse to delete a file that is still open.
  in->close();
  system.delete_file("dirs.kvl");
  EXPECT_FALSE(exists(L"DIRS.KVL"));
}

TEST_F(WindowsFiles, FailuresAsDos) {
  WindowsSystem system;
  EXPECT_EQ(kind_of([&] { system.open_for_reading("DIRS.LST"); }), FailureKind::FileNotFound);
  EXPECT_EQ(kind_of([&] { system.delete_file("DIRS.LST"); }), FailureKind::FileNotFound);
  // A directory, a hidden or a system file is no ordinary file to delete.
  directory(L"DIRS.LST");
  EXPECT_EQ(kind_of([&] { system.delete_file("DIRS.LST"); }), FailureKind::FileNotFound);
  // The exact kind is left open here: ReadPastEnd is what kind_of returns when nothing was thrown.
  EXPECT_NE(kind_of([&] { system.open_for_reading("DIRS.LST"); }), FailureKind::ReadPastEnd);
  file(L"HIDDEN.LST");
  attributes(L"HIDDEN.LST", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(kind_of([&] { system.delete_file("HIDDEN.LST"); }), FailureKind::FileNotFound);
  EXPECT_TRUE(exists(L"HIDDEN.LST"));
}

TEST_F(WindowsFiles, AReadOnlyFileRefusesDeletionAndWriting) {
  WindowsSystem system;
  file(L"DIRS.KVL", "kept");
  attributes(L"DIRS.KVL", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(kind_of([&] { system.delete_file("DIRS.KVL"); }), FailureKind::PermissionDenied);
  EXPECT_EQ(kind_of([&] { system.open_for_writing("DIRS.KVL"); }), FailureKind::PermissionDenied);
  // The refused opening must not have emptied the file.
  EXPECT_EQ(content(L"DIRS.KVL"), "kept");
  // Reading it is fine.
  system.open_for_reading("DIRS.KVL")->close();
}

TEST_F(WindowsFiles, ARedirectionNamesAPathOfItsOwn) {
  directory(L"OUT");
  WindowsSystem system;
  std::unique_ptr<File> out = system.open_for_writing("OUT\\LIST.TXT");
  out->write("x", 1);
  out->close();
  EXPECT_EQ(content(L"OUT\\LIST.TXT"), "x");
  // A missing directory on the way is told apart from a missing file, which gives FileNotFound.
  EXPECT_EQ(kind_of([&] { system.open_for_writing("MISSING\\LIST.TXT"); }),
            FailureKind::PathNotFound);
}

}  // namespace
}  // namespace kvl
