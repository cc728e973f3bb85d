#pragma once
// One run at a time per directory: a named mutex for the directory's full
// path, so that no lock file is added to it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/windows/windows_api.h"

namespace kvl {

// The mutex's name for a directory: every spelling of one directory (short
// or long names, any case) gives the same name.
std::wstring directory_lock_name(const std::wstring& directory);

// The environment entry that names the run holding a directory's lock
// while its interpreter runs. Only set, never trusted.
inline constexpr wchar_t kRunMarkName[] = L"KVL_RUN_LOCK";

// One process of a snapshot of the processes: its id and its parent's.
struct ProcessLink {
  DWORD id = 0;
  DWORD parent = 0;
};

// When a process was started (comparable times), or nothing when it is
// gone or can't be looked at.
using StartTime = std::function<std::optional<ULONGLONG>(DWORD)>;

// The processes `self` runs under in `table`, its parent first, as far as
// each is still there and started before the one it is the parent of.
std::vector<DWORD> ancestors_in(const std::vector<ProcessLink>& table, DWORD self,
                                const StartTime& started_at);

// Waits for, then holds, the lock on `directory`; nothing when the host
// refuses the mutex. Raises at once when a process this one runs under (a
// run whose interpreter started this one) holds it.
std::unique_ptr<Lock> lock_directory(const std::wstring& directory);

}  // namespace kvl
