// The DOS build's side of the jump trap (platform/jump_trap.h): the end of
// a failure raised with no trap armed, and the run-time's own failures.

#include "platform/dos/failure_jump.h"
#include "platform/dos/runtime.h"
#include "platform/failure.h"
#include "platform/jump_trap.h"

namespace kvl {

void end_without_trap() { dos::exit_process(1); }

namespace dos {

void raise_no_memory() {
  raise_failure(FailureKind::NotEnoughMemory, elsewhere_of_innermost_trap());
}

void raise_library_failure() {
  raise_failure(FailureKind::PathFileAccess, elsewhere_of_innermost_trap());
}

}  // namespace dos

}  // namespace kvl
