// The trap primitive of the hosted builds (POSIX and Windows): a failure
// is a C++ exception, and so is running out of memory.

#include <new>

#include "platform/failure.h"
#include "platform/trap.h"

namespace kvl {

void raise_failure(FailureKind kind, RaisePosition position) { throw Failure(kind, position); }

bool run_trapped(void (*body)(void* context), void* context, RaisePosition elsewhere,
                 Failure& failure) {
  try {
    body(context);
    return true;
  } catch (const Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure = Failure(FailureKind::NotEnoughMemory, elsewhere);
  } catch (...) {
    failure = Failure(FailureKind::PathFileAccess, elsewhere);
  }
  return false;
}

}  // namespace kvl
