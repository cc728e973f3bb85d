#include "platform/jump_trap.h"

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
  if (trap == nullptr) end_without_trap();
  innermost = trap->outer;
  trap->failure = Failure(kind, position);
  __builtin_longjmp(trap->jump, 1);
}

RaisePosition elsewhere_of_innermost_trap() {
  return innermost ? innermost->elsewhere : RaisePosition::RunOther;
}

}  // namespace kvl
