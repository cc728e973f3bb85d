#pragma once
// Starts programs for tests without a shell and waits for them: the built
// programs in a given directory with a given environment, standard input
// empty, standard output captured.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

struct Outcome {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // everything written to standard output
};

// Put before a program and its arguments: it starts with SIGXFSZ ignored,
// as a shell's `trap '' XFSZ` leaves it, so that a write past its file size
// limit fails (EFBIG) instead of ending it. An interpreter lowers kvl's
// limit (`prlimit --pid $PPID --fsize=0`): the list file, a regular file
// as every run file must be, then takes no byte, as a full device would not.
inline const std::vector<std::string> kFileSizeSignalIgnored = {"/bin/sh", "-c",
                                                                "trap '' XFSZ; exec \"$0\" \"$@\""};
// The same with standard output a pipe, the program's status kept, for a
// run whose output is captured in a file: the limit would cut that file.
inline const std::vector<std::string> kFileSizeSignalIgnoredPiped = {
    "/bin/bash", "-c", "trap '' XFSZ; set -o pipefail; \"$0\" \"$@\" | cat"};
// The line an interpreter script runs for that.
inline const std::string kListFileTakesNoByte = "prlimit --pid $PPID --fsize=0\n";

// No environment given: PATH=/usr/bin:/bin and LANG=C.
Outcome run_captured(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment = {});

// Runs the program with standard output a pipe whose reading end is
// closed, SIGPIPE at its default; the exit status, or 128 + signal.
int run_into_closed_pipe(const std::vector<std::string>& argv, const std::string& directory);

// argv or envp for exec: pointers into `texts`, then a null.
std::vector<char*> c_strings(std::vector<std::string>& texts);

// The exit status of a wait status, or 128 + the signal that ended it.
int exit_status_of(int wait_status);

// Waits for the child `pid`; its wait status, or nothing when it is no
// child of ours (waiting again would never end).
std::optional<int> wait_for_child(pid_t pid);

// As wait_for_child, but kills the child at `deadline`; `timed_out` then.
std::optional<int> wait_for_child_until(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                        bool& timed_out);

}  // namespace kvl
