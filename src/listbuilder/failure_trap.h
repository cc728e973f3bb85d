#pragma once
// The failure trap and the end step. A failure of the run ends in the
// trap: the failure screen names the target path, and the end step closes
// every file the run still has open. From the trap on, the run is spent: a
// failure then (drawing the failure screen, closing a file) ends in the
// last-resort message, one for each, and the key prompt once at the end.

#include <string>
#include <string_view>

#include "console/console.h"
#include "listbuilder/run_files.h"
#include "platform/exit_status.h"
#include "platform/failure.h"
#include "platform/system.h"

namespace kvl {

// The trap's own steps: the failure screen, the reason on a standard error
// that is not the terminal showing the screen, then the end step. Returns
// the status.
int enter_failure_trap(System& system, Console& console, RunFiles& files,
                       std::string_view target_path, const Failure& failure);

inline constexpr std::string_view kLimitLeftOutReason =
    "kvl: the list holds the first 1000 entries of the listing";

// Status 3's reason, on a standard error that is not the screen, as a
// failure's.
void tell_limit_left_out(System& system);

// The end step: resets the terminal, closes every open file. Returns
// `status`, or the failed status when a last-resort message was written.
int end_step(System& system, Console& console, RunFiles& files, int status);

}  // namespace kvl
