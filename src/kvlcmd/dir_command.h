#pragma once
// The DIR command: forms the full path of its argument with the same code as
// kvl's path check and lists it through the DOS view of the file system.

#include <string_view>

#include "kvlcmd/command_output.h"
#include "platform/system.h"

namespace kvl {

// What DIR lists:
// - an empty argument, or one ending with "\" or "/", "." or "..": the whole
//   directory it names (the current directory for an empty one);
// - a path without wildcards that names exactly one directory: its entries;
// - anything else (a file, a pattern with * or ?): the matching entries
//   themselves, the header naming the directory they stand in.
// Writes the listing and returns 0 when it lists at least one entry.
// Otherwise returns 1 after writing:
// - the header and "File not found" when nothing matches or the path is
//   malformed (the header then shows the argument as typed, upper-cased);
// - "Invalid drive" alone for a drive that does not exist;
// Raises when the directory listed, or one on the way, can't be read
// (access refused, an I/O error, no descriptor left): only "no such entry"
// is "File not found".
int run_dir(System& system, std::string_view argument, CommandOutput& output);

}  // namespace kvl
