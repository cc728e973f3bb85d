#pragma once
// kvlcmd: a small DOS-style command interpreter, `kvlcmd /C <command line>`.
// It runs the one command and ends; its only command is DIR.

#include <string>
#include <vector>

#include "platform/system.h"

namespace kvl {

// `arguments` are the program's arguments after its name. Returns the exit
// status: 0 when DIR listed something, 1 for everything else:
// - no "/C" first: a usage line on standard output;
// - no command word (an empty line, or blanks and a redirection): nothing
//   at all, and no file is touched;
// - a command word other than DIR: "Bad command or file name" on standard
//   output, and the redirection's file is not touched;
// - a redirection whose file can't be created (or is named by blanks alone):
//   "File creation error" on standard output;
// - a failure while the listing is made or written (a directory that can't
//   be read, no descriptor left, a full disk): its standard text ("Disk
//   full") on standard error, and the redirection's file emptied: nothing
//   that could pass for a whole listing stays.
int run_kvlcmd(System& system, const std::vector<std::string>& arguments);

}  // namespace kvl
