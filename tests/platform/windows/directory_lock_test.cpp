// One run at a time per directory on Windows: a named mutex for the
// directory, whatever its spelling.

#include "platform/windows/directory_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/windows/windows_system.h"
#include "scratch_directory.h"

namespace kvl {
namespace {

using DirectoryLockTest = ScratchDirectory;

TEST_F(DirectoryLockTest, EverySpellingOfADirectoryNamesOneLock) {
  directory(L"Long Directory Name");
  directory(L"OTHER");
  const std::wstring long_name = path(L"Long Directory Name").wstring();
  wchar_t short_name[MAX_PATH];
  ASSERT_GT(::GetShortPathNameW(long_name.c_str(), short_name, MAX_PATH), 0u);
  std::wstring lower = long_name;
  ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  const std::wstring name = directory_lock_name(long_name);
  EXPECT_EQ(directory_lock_name(short_name), name);
  EXPECT_EQ(directory_lock_name(lower + L"\\"), name);
  EXPECT_NE(directory_lock_name(path(L"OTHER").wstring()), name);
  EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos)
      << "a mutex name holds no \\ after its namespace";
}

// A second run in the directory waits until the first one's lock is gone;
// a run in another directory does not.
TEST_F(DirectoryLockTest, ASecondRunWaitsForTheFirst) {
  directory(L"OTHER");
  WindowsSystem system;
  std::unique_ptr<Lock> first = system.lock_current_directory();
  ASSERT_NE(first, nullptr);

  std::atomic<bool> other_held{false};
  std::atomic<bool> second_held{false};
  // A mutex is its owner thread's: the other runs are other threads.
  std::thread other([&] {
    std::unique_ptr<Lock> lock = lock_directory(path(L"OTHER").wstring());
    other_held = lock != nullptr;
  });
  std::thread second([&] {
    std::unique_ptr<Lock> lock = lock_directory(root_.wstring());
    second_held = lock != nullptr;
  });
  other.join();
  EXPECT_TRUE(other_held);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(second_held);
  first.reset();
  second.join();
  EXPECT_TRUE(second_held);
}

}  // namespace
}  // namespace kvl
