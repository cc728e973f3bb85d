#pragma once
// The run: target path, path check, usage screens or a working run
// (listing capture, type passes, closing, deleting the listing), and the
// end step. Returns the exit status.

#include <string_view>

#include "console/console.h"
#include "platform/system.h"

namespace kvl {

int run(System& system, Console& console, std::string_view command_tail);

}  // namespace kvl
