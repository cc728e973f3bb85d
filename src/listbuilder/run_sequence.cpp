#include "listbuilder/run_sequence.h"

#include "console/screens.h"
#include "listbuilder/failure_trap.h"
#include "listbuilder/listing_capture.h"
#include "listbuilder/path_check.h"
#include "listbuilder/target_path.h"
#include "listbuilder/type_pass.h"
#include "platform/help_request.h"
#include "platform/trap.h"

namespace kvl {

namespace {

// The steps from the path check on; every failure leaves through the trap.
int working_steps(System& system, Console& console, RunFiles& files, std::unique_ptr<Lock>& lock,
                  const std::string& target) {
  // Before the path check: asking for help lists nothing and touches no file.
  if (is_help_request(target)) {
    show_help_screen(console);
    return kExitHelp;
  }
  enter_invisible_state(console);
  path_check(system, console, target);
  if (target.empty()) {
    show_usage_screen(console, kEmptyPathError);
    return kExitUsage;
  }
  if (target.back() == '\\') {
    show_usage_screen(console, kTrailingBackslashError);
    return kExitUsage;
  }
  show_banner_screen(console);
  // One run at a time in this directory, until its end step is done: two
  // runs would share DIRS.LST and DIRS.KVL.
  lock = system.lock_current_directory();
  listing_capture(system, console, target);
  const bool left_out = run_type_passes(system, console, files, target);

  // Closed while the run still holds it: a failure of the close drops this
  // frame without its destructors on DOS, and the end step lets it go.
  files.listing->close();
  files.listing.reset();
  files.list->close();
  // The file the passes read, of exactly that name: a user's "dirs.lst"
  // beside it stays.
  system.delete_file(kListingFileName);
  show_completion_message(console);
  if (left_out) {
    tell_limit_left_out(system);
    return kExitLimitLeftOut;
  }
  return kExitCompleted;
}

}  // namespace

int run(System& system, Console& console, std::string_view command_tail) {
  const std::string target = form_target_path(command_tail);
  std::unique_ptr<Lock> lock;  // released after the end step, files closed
  RunFiles files;
  console.clear();
  // Set inside the trap, read after it: kept out of registers.
  volatile int status = kExitFailed;
  Failure failure;
  const bool completed =
      run_trapped([&] { status = working_steps(system, console, files, lock, target); },
                  RaisePosition::RunOther, failure);
  // The trap shows the same screen whatever failed; only the reason line
  // names the kind.
  const int ended = completed ? end_step(system, console, files, status)
                              : enter_failure_trap(system, console, files, target, failure);
  lock.reset();
  return ended;
}

}  // namespace kvl
