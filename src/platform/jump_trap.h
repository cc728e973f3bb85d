#pragma once
// The trap primitive of a host without C++ exceptions (the DOS build):
// run_trapped (platform/trap.h) arms a trap that __builtin_setjmp marks,
// and raise_failure keeps the failure in the innermost armed trap and jumps
// back to it (__builtin_longjmp), dropping the frames in between without
// their destructors. It calls no OS: a host test program links it in place
// of the exception trap, to see what the jump does to the run's files.

#include "platform/raise_position.h"

namespace kvl {

// The place the innermost armed trap names for failures that are not the
// program's own (no memory, a library's error); RunOther when none is armed.
RaisePosition elsewhere_of_innermost_trap();

// A failure raised while no trap is armed: nothing of the run can be shown
// any more, and the process ends. Defined by whatever links the jump trap.
[[noreturn]] void end_without_trap();

}  // namespace kvl
