#include "platform/windows/directory_lock.h"

#include <cstdint>
#include <cwchar>

#include "platform/windows/handle.h"
#include "platform/windows/windows_api.h"

namespace kvl {

namespace {

class DirectoryLock : public Lock {
 public:
  explicit DirectoryLock(Handle mutex) : mutex_(std::move(mutex)) {}
  ~DirectoryLock() override { ::ReleaseMutex(mutex_.get()); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  Handle mutex_;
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
  // Not inherited: the interpreter kvl starts holds no part of the lock.
  Handle mutex(::CreateMutexW(nullptr, FALSE, directory_lock_name(directory).c_str()));
  if (!mutex.valid()) return nullptr;
  // Abandoned: a run that held it ended without releasing it; it is ours now.
  const DWORD waited = ::WaitForSingleObject(mutex.get(), INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  return std::make_unique<DirectoryLock>(std::move(mutex));
}

}  // namespace kvl
