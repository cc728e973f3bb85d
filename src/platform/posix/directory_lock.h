#pragma once
// One run at a time per directory: an exclusive flock on the directory
// itself, so that no lock file is added to it.

#include <memory>
#include <string>

#include "platform/system.h"

namespace kvl {

// The environment entry that names the run holding a directory's lock
// while its interpreter runs, "<pid>:<device>:<inode>". Only set, never
// trusted: a nested run is told by the lock's holder.
inline constexpr char kRunMarkName[] = "KVL_RUN_LOCK";

// Waits for, then holds, the lock on the directory `path`; nothing when its
// file system has no such lock. Raises when the directory can't be opened
// (it can be written but not read), and at once when a process this one
// runs under holds it (a run whose interpreter started this one).
std::unique_ptr<Lock> lock_directory(const char* path);

}  // namespace kvl
