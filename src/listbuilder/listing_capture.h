#pragma once
// The listing capture: the command interpreter runs "DIR <target path>
// >DIRS.LST" and kvl waits for it. A DIRS.LST already there is deleted
// just before the interpreter starts (a refusal, or one still there, is a
// failure), so that only this run's listing is read. It returns only when
// the listing is a finished one, as far as the host can tell: the
// interpreter ended by no signal or key, with status 0 where the host
// has one, and left its drive at least one allocation unit free. The
// listing's own lines are never looked at.

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/system.h"

namespace kvl {

inline constexpr std::size_t kMaxListingCommand = 124;

std::string listing_command(std::string_view target_path);

// The first environment entry that begins with exactly "COMSPEC=" names
// the interpreter; without one (or where the rule replaces the one it
// names), kvlcmd beside the running kvl.
std::string interpreter_path(const std::vector<std::string>& environment,
                             const std::string& own_directory, const InterpreterRule& rule = {});

void listing_capture(System& system, Console& console, std::string_view target_path);

}  // namespace kvl
