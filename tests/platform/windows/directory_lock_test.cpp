// One run at a time per directory on Windows: a named mutex for the
// directory, whatever its spelling.

#include "platform/windows/directory_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/failure.h"
#include "platform/windows/handle.h"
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

// Whether another run could take the lock named `name` now: asked from a
// thread of its own, as a mutex is its owner thread's.
bool lock_free(const std::wstring& name) {
  bool free = false;
  std::thread probe([&] {
    HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex == nullptr) {
      free = true;
      return;
    }
    const DWORD waited = ::WaitForSingleObject(mutex, 0);
    free = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (free) ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  });
  probe.join();
  return free;
}

// While a run holds its directory's lock, a second run there waits for it
// and gets it once the first lets go; a run in another directory does not
// wait.
TEST_F(DirectoryLockTest, ASecondRunWaitsForTheFirst) {
  directory(L"OTHER");
  const std::wstring name = directory_lock_name(root_.wstring());
  WindowsSystem system;
  std::unique_ptr<Lock> first = system.lock_current_directory();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(lock_free(name));

  std::atomic<bool> other_held{false};
  std::atomic<bool> released{false};
  std::atomic<bool> second_held_after_release{false};
  // A mutex is its owner thread's: the other runs are other threads.
  std::thread other([&] {
    std::unique_ptr<Lock> lock = lock_directory(path(L"OTHER").wstring());
    other_held = lock != nullptr;
  });
  other.join();
  EXPECT_TRUE(other_held);
  std::thread second([&] {
    std::unique_ptr<Lock> lock = lock_directory(root_.wstring());
    second_held_after_release = lock != nullptr && released;
  });
  released = true;
  first.reset();
  second.join();
  EXPECT_TRUE(second_held_after_release);
  EXPECT_TRUE(lock_free(name));
}

// A lock held by a run that this one does not run under is waited for,
// whatever mark the environment holds: one naming a process that is there
// (a suspended copy of this program), or a number out of range.
TEST_F(DirectoryLockTest, AMarkNeverMakesARunFailThatWouldHaveWaited) {
  wchar_t own[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + std::wstring(own) + L"\"";
  ASSERT_TRUE(::CreateProcessW(own, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &process));
  Handle there(process.hProcess);
  Handle thread(process.hThread);
  const std::wstring name = directory_lock_name(root_.wstring());
  for (const std::wstring& holder :
       {std::to_wstring(process.dwProcessId), std::wstring(L"99999999999999999999")}) {
    SCOPED_TRACE(std::string(holder.begin(), holder.end()));
    std::unique_ptr<Lock> first = lock_directory(root_.wstring());
    ASSERT_NE(first, nullptr);
    ::SetEnvironmentVariableW(kRunMarkName, (holder + L":" + name).c_str());
    std::atomic<bool> second_held{false};
    std::atomic<bool> failed{false};
    std::thread second([&] {
      try {
        second_held = lock_directory(root_.wstring()) != nullptr;
      } catch (const Failure&) {
        failed = true;
      }
    });
    // Long enough that the second run meets the lock busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.reset();
    second.join();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(second_held);
    ::SetEnvironmentVariableW(kRunMarkName, nullptr);
  }
  ::TerminateProcess(there.get(), 0);
}

// The walk up from a process: a parent's number taken again by a later
// process (it started after its "child"), a parent gone, a table that runs
// in circles, each ends it.
TEST(AncestorWalk, EndsWhereAParentIsNoAncestor) {
  struct Case {
    const char* what;
    std::vector<ProcessLink> table;
    std::map<DWORD, ULONGLONG> started;  // missing: gone
    std::vector<DWORD> expected;         // from process 30 up
  };
  const Case cases[] = {
      {"a chain to the top", {{30, 20}, {20, 10}, {10, 0}}, {{30, 3}, {20, 2}, {10, 1}}, {20, 10}},
      {"a parent started at the same time", {{30, 20}, {20, 0}}, {{30, 3}, {20, 3}}, {20}},
      {"the parent's number reused", {{30, 20}, {20, 10}}, {{30, 3}, {20, 4}, {10, 1}}, {}},
      {"a grandparent's number reused",
       {{30, 20}, {20, 10}, {10, 0}},
       {{30, 3}, {20, 2}, {10, 5}},
       {20}},
      {"the parent gone", {{30, 20}, {20, 10}}, {{30, 3}, {10, 1}}, {}},
      {"this process not in the table", {{20, 10}}, {{30, 3}, {20, 2}, {10, 1}}, {}},
      {"its own parent", {{30, 30}}, {{30, 3}}, {}},
      {"a circle", {{30, 20}, {20, 30}}, {{30, 3}, {20, 3}}, {20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StartTime started_at = [&](DWORD process) -> std::optional<ULONGLONG> {
      const auto it = c.started.find(process);
      if (it == c.started.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(ancestors_in(c.table, 30, started_at), c.expected);
  }
}

// A mark of any length that was there before a run is there again, as it
// was, once the run lets go of its lock; while the lock is held, the
// run's own mark stands in its place.
TEST_F(DirectoryLockTest, AMarkOfAnyLengthIsPutBack) {
  const std::wstring name = directory_lock_name(root_.wstring());
  for (std::size_t length : {1u, 63u, 64u, 65u, 300u}) {
    SCOPED_TRACE(length);
    std::wstring forged(length, L'7');
    forged.back() = L'x';
    ASSERT_TRUE(::SetEnvironmentVariableW(kRunMarkName, forged.c_str()));
    std::unique_ptr<Lock> lock = lock_directory(root_.wstring());
    ASSERT_NE(lock, nullptr);
    wchar_t mark[512] = {};
    ::GetEnvironmentVariableW(kRunMarkName, mark, 512);
    EXPECT_EQ(std::wstring(mark), std::to_wstring(::GetCurrentProcessId()) + L":" + name);
    lock.reset();
    const DWORD got = ::GetEnvironmentVariableW(kRunMarkName, mark, 512);
    EXPECT_EQ(std::wstring(mark, got), forged);
  }
  ::SetEnvironmentVariableW(kRunMarkName, nullptr);
}

}  // namespace
}  // namespace kvl
