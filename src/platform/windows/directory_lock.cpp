#include "platform/windows/directory_lock.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/windows/handle.h"
#include "platform/windows/windows_api.h"

// After windows.h, which it needs.
#include <tlhelp32.h>

namespace kvl {

namespace {

// "<process id>:<mutex name>": which process holds which directory's
// lock, for what the interpreter runs.
std::wstring run_mark(const std::wstring& name) {
  return std::to_wstring(::GetCurrentProcessId()) + L":" + name;
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD length =
        ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return std::nullopt;
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

// The object a run holds beside the mutex for as long as it holds it, named
// after the run's process: the mutex itself can't tell its owner.
std::wstring holder_name(const std::wstring& name, DWORD process) {
  return name + L"-held-by-" + std::to_wstring(process);
}

// When `process` was started, or nothing when it can't be looked at.
std::optional<ULONGLONG> start_time(DWORD process) {
  Handle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (!handle.valid() || !::GetProcessTimes(handle.get(), &created, &ended, &kernel, &user))
    return std::nullopt;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes this one runs under, as far as each is still there.
std::vector<DWORD> ancestors() {
  std::vector<ProcessLink> table;
  Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    table.push_back({entry.th32ProcessID, entry.th32ParentProcessID});
  }
  return ancestors_in(table, ::GetCurrentProcessId(), start_time);
}

// Whether a process this one runs under holds the mutex `name`, however the
// environment was set (a mark is never trusted: anyone can write one).
bool held_by_an_ancestor(const std::wstring& name) {
  for (DWORD process : ancestors()) {
    Handle holder(::OpenEventW(SYNCHRONIZE, FALSE, holder_name(name, process).c_str()));
    if (holder.valid()) return true;
  }
  return false;
}

// While it is held, the environment the interpreter inherits carries the
// mark, and the holder's object is there.
class DirectoryLock : public Lock {
 public:
  DirectoryLock(Handle mutex, const std::wstring& name)
      : mutex_(std::move(mutex)),
        holder_(::CreateEventW(nullptr, TRUE, FALSE,
                               holder_name(name, ::GetCurrentProcessId()).c_str())),
        before_(environment_variable(kRunMarkName)) {
    ::SetEnvironmentVariableW(kRunMarkName, run_mark(name).c_str());
  }
  ~DirectoryLock() override {
    ::SetEnvironmentVariableW(kRunMarkName, before_ ? before_->c_str() : nullptr);
    holder_.reset();
    ::ReleaseMutex(mutex_.get());
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  Handle mutex_;
  Handle holder_;
  std::optional<std::wstring> before_;
};

// The directory as the host finally names it: links and short names
// resolved, so that two spellings of one directory share one lock.
std::wstring final_path(const std::wstring& directory) {
  Handle handle(::CreateFileW(directory.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.valid()) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      DWORD length = ::GetFinalPathNameByHandleW(handle.get(), path.data(),
                                                 static_cast<DWORD>(path.size()), 0);
      if (length == 0) break;
      if (length < path.size()) {
        path.resize(length);
        return path;
      }
      path.resize(length);
    }
  }
  std::wstring path(MAX_PATH, L'\0');
  DWORD length =
      ::GetLongPathNameW(directory.c_str(), path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return directory;
  path.resize(length);
  return path;
}

}  // namespace

std::vector<DWORD> ancestors_in(const std::vector<ProcessLink>& table, DWORD self,
                                const StartTime& started_at) {
  std::vector<DWORD> found;
  DWORD process = self;
  std::optional<ULONGLONG> started = started_at(process);
  // However the table runs in circles, each step finds one more of it.
  while (started && found.size() < table.size()) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const ProcessLink& link) { return link.id == process; });
    if (it == table.end() || it->parent == 0 || it->parent == process) break;
    // A parent's number taken again by a later process: that process
    // started after its "child", and is none of its ancestors.
    const std::optional<ULONGLONG> parent_started = started_at(it->parent);
    if (!parent_started || *parent_started > *started) break;
    process = it->parent;
    started = parent_started;
    found.push_back(process);
  }
  return found;
}

std::wstring directory_lock_name(const std::wstring& directory) {
  std::wstring path = final_path(directory);
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  // A mutex name may hold no "\" and is limited in length: the path's
  // 64-bit FNV-1a hash stands for it.
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : path) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ULL;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\kvl-run-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::unique_ptr<Lock> lock_directory(const std::wstring& directory) {
  const std::wstring name = directory_lock_name(directory);
  // Not inherited: the interpreter kvl starts holds no part of the lock.
  Handle mutex(::CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex.valid()) return nullptr;
  // Abandoned: a run that held it ended without releasing it; it is ours now.
  DWORD waited = ::WaitForSingleObject(mutex.get(), 0);
  // A run started from inside a run here, however its environment was set,
  // would wait for ever for a lock held until it ends itself.
  if (waited == WAIT_TIMEOUT && held_by_an_ancestor(name))
    raise_failure(FailureKind::PathFileAccess, RaisePosition::LockHeldByOuterRun);
  if (waited == WAIT_TIMEOUT) waited = ::WaitForSingleObject(mutex.get(), INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  return std::make_unique<DirectoryLock>(std::move(mutex), name);
}

}  // namespace kvl
