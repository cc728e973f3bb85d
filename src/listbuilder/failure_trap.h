#pragma once
// The failure trap and the end step. Failures are caught in one place, the
// failure screen names the target path, and the end step closes every file
// the run still has open. After the trap is entered it is spent: a failure
// then (closing a file) ends in the last-resort message. Any exception is a
// failure: no memory, and whatever else a library may throw.

#include <string>

#include "console/console.h"
#include "listbuilder/run_files.h"
#include "platform/exit_status.h"
#include "platform/failure.h"
#include "platform/system.h"

namespace kvl {

// "Disk full in line 400 of module KVL      at address 0000:0042"
std::string last_resort_message(const Failure& failure);

// The end step: resets the terminal, closes every open file (a failure
// there gives one last-resort message each, and the key prompt once when
// standard input and output are both the terminal). Returns the status.
int end_step(System& system, Console& console, RunFiles& files, int status);

}  // namespace kvl
