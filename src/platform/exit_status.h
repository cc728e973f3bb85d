#pragma once
// The exit statuses of both programs.

namespace kvl {

enum ExitStatus : int {
  kExitCompleted = 0,  // kvl: the completion message; kvlcmd: the command ran
  kExitFailed = 1,     // kvl: the failure screen or a last-resort message; kvlcmd: it did not
  kExitUsage = 2,      // kvl: a usage screen
  kExitHelp = 0,       // kvl: the usage screen asked for, without an error line
  // kvl: the completion message, and a match that the 1000 entries a pass
  // reads left out of the list.
  kExitLimitLeftOut = 3,
};

}  // namespace kvl
