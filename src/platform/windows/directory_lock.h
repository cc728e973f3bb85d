#pragma once
// One run at a time per directory: a named mutex for the directory's full
// path, so that no lock file is added to it.

#include <memory>
#include <string>

#include "platform/system.h"

namespace kvl {

// The mutex's name for a directory: every spelling of one directory (short
// or long names, any case) gives the same name.
std::wstring directory_lock_name(const std::wstring& directory);

// The environment entry that names the run holding a directory's lock
// while its interpreter runs. Only set, never trusted.
inline constexpr wchar_t kRunMarkName[] = L"KVL_RUN_LOCK";

// Waits for, then holds, the lock on `directory`; nothing when the host
// refuses the mutex. Raises at once when a process this one runs under (a
// run whose interpreter started this one) holds it.
std::unique_ptr<Lock> lock_directory(const std::wstring& directory);

}  // namespace kvl
