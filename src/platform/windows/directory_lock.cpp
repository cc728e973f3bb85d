#include "platform/windows/directory_lock.h"

#include <cstdint>
#include <cwchar>
#include <optional>

#include "platform/failure.h"
#include "platform/windows/handle.h"
#include "platform/windows/windows_api.h"

namespace kvl {

namespace {

// "<process id>:<mutex name>": which process holds which directory's
// lock, so that a run its interpreter starts there knows it.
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

// Whether a run that is still there, and not this one, marked the mutex
// `name` as held in the environment this run inherited.
bool marked_by_a_running_outer_run(const std::wstring& name) {
  const std::optional<std::wstring> mark = environment_variable(kRunMarkName);
  if (!mark) return false;
  wchar_t* end = nullptr;
  const unsigned long holder = std::wcstoul(mark->c_str(), &end, 10);
  if (end == mark->c_str() || *end != L':' || name != end + 1) return false;
  if (holder == 0 || holder == ::GetCurrentProcessId()) return false;
  Handle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(holder)));
  return process.valid() && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// While it is held, the environment the interpreter inherits carries the
// mark.
class DirectoryLock : public Lock {
 public:
  DirectoryLock(Handle mutex, const std::wstring& mark)
      : mutex_(std::move(mutex)), before_(environment_variable(kRunMarkName)) {
    ::SetEnvironmentVariableW(kRunMarkName, mark.c_str());
  }
  ~DirectoryLock() override {
    ::SetEnvironmentVariableW(kRunMarkName, before_ ? before_->c_str() : nullptr);
    ::ReleaseMutex(mutex_.get());
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  Handle mutex_;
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
  // A run started by the interpreter of a run here would wait for ever for
  // a lock that is held until it ends itself.
  const bool nested = marked_by_a_running_outer_run(name);
  // Abandoned: a run that held it ended without releasing it; it is ours now.
  const DWORD waited = ::WaitForSingleObject(mutex.get(), nested ? 0 : INFINITE);
  if (waited == WAIT_TIMEOUT)
    raise_failure(FailureKind::PathFileAccess, RaisePosition::LockHeldByOuterRun);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  return std::make_unique<DirectoryLock>(std::move(mutex), run_mark(name));
}

}  // namespace kvl
