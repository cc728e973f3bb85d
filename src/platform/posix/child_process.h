#pragma once
// The command interpreter as a child process, started without a shell and
// waited for without a time limit.

#include <string>
#include <vector>

#include "platform/system.h"

namespace kvl {

// Starts `program` (the path as given, never searched) with `arguments`
// (argv[0] included) and this process's environment, in a process group of
// its own that has the terminal while it runs, and waits for it to end;
// its exit status is not looked at, only whether a signal ended it. Raises
// when it can't be started.
ProgramEnd run_child_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace kvl
