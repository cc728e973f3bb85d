#pragma once
// One run at a time per directory: an exclusive flock on the directory
// itself, so that no lock file is added to it.

#include <memory>

#include "platform/system.h"

namespace kvl {

// Waits for, then holds, the lock on the directory `path`; nothing when the
// directory can't be opened or its file system refuses the lock.
std::unique_ptr<Lock> lock_directory(const char* path);

}  // namespace kvl
