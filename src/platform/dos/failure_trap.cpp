// The DOS build's trap primitive. There is no unwinder: a failure is kept
// in the innermost armed trap and the program jumps back to it
// (__builtin_setjmp / __builtin_longjmp), dropping the frames in between
// without their destructors.

#include "platform/dos/failure_jump.h"
#include "platform/dos/runtime.h"
#include "platform/failure.h"
#include "platform/trap.h"

namespace kvl {

namespace {

struct ArmedTrap {
  void* jump[5];
  ArmedTrap* outer;
  RaisePosition elsewhere;
  Failure failure;
};

ArmedTrap* innermost = nullptr;

}  // namespace

__attribute__((noinline)) bool run_trapped(void (*body)(void* context), void* context,
                                           RaisePosition elsewhere, Failure& failure) {
  ArmedTrap trap{};
  trap.outer = innermost;
  trap.elsewhere = elsewhere;
  innermost = &trap;
  if (__builtin_setjmp(trap.jump) == 0) {
    body(context);
    innermost = trap.outer;
    return true;
  }
  // Back from raise_failure, which has already made the outer trap the
  // innermost one.
  failure = trap.failure;
  return false;
}

void raise_failure(FailureKind kind, RaisePosition position) {
  ArmedTrap* trap = innermost;
  if (trap == nullptr) {
    // No trap armed: nothing of the run can be shown any more.
    dos::exit_process(1);
  }
  innermost = trap->outer;
  trap->failure = Failure(kind, position);
  __builtin_longjmp(trap->jump, 1);
}

namespace dos {

void raise_no_memory() {
  raise_failure(FailureKind::NotEnoughMemory,
                innermost ? innermost->elsewhere : RaisePosition::RunOther);
}

void raise_library_failure() {
  raise_failure(FailureKind::PathFileAccess,
                innermost ? innermost->elsewhere : RaisePosition::RunOther);
}

}  // namespace dos

}  // namespace kvl
