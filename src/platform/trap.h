#pragma once
// The trap primitive: runs a body and tells whether a failure was raised
// inside it. Each host defines it: the hosted builds over C++ exceptions,
// the DOS build by a jump back to the innermost armed trap, dropping the
// frames in between without their destructors. So no destructor may do
// anything a failure path needs, and a local that the body sets and the
// code after the trap reads is volatile or lives outside the body's frame.

#include <optional>
#include <type_traits>

#include "platform/failure.h"

namespace kvl {

// Runs body(context). True when it returned; false when a failure was
// raised inside it, which is then in `failure`. Traps nest: a failure goes
// to the innermost one. Whatever else a host's libraries raise (no memory,
// say) is a failure too: "Not enough memory", or "Path/File access error",
// at `elsewhere`.
bool run_trapped(void (*body)(void* context), void* context, RaisePosition elsewhere,
                 Failure& failure);

template <typename Body>
bool run_trapped(Body&& body, RaisePosition elsewhere, Failure& failure) {
  using Callable = std::remove_reference_t<Body>;
  return run_trapped([](void* context) { (*static_cast<Callable*>(context))(); },
                     const_cast<void*>(static_cast<const void*>(&body)), elsewhere, failure);
}

// Runs `body` in a trap of its own: the failure raised inside it, or nothing
// when it returned. The form of a call that expects a failure as a result.
template <typename Body>
std::optional<Failure> failure_of(Body&& body, RaisePosition elsewhere) {
  Failure failure;
  if (run_trapped(body, elsewhere, failure)) return std::nullopt;
  return failure;
}

}  // namespace kvl
