#pragma once
// A failure is raised, never returned: every failing operation calls
// raise_failure, and the failure trap is the one place where failures end.
// A Failure is a kind and a place; it allocates nothing.

#include <cstdint>
#include <string_view>

#include "platform/raise_position.h"

namespace kvl {

enum class FailureKind : std::uint8_t {
  DiskFull,
  PermissionDenied,
  PathFileAccess,
  DiskNotReady,
  DiskMediaError,
  DeviceFault,  // a drive's write fault: no POSIX error is one, a Windows host's is
  DeviceUnavailable,
  DeviceIoError,
  FileNotFound,
  PathNotFound,
  InvalidPath,
  CommandTooLong,
  NotEnoughMemory,
  ReadPastEnd,
  // The interpreter ended with a status that says it did not write the
  // whole listing (it tells why itself).
  ListingCommandFailed,
};

// The standard failure text of a kind, as the last-resort message shows it.
std::string_view failure_text(FailureKind kind);

class Failure {
 public:
  constexpr Failure() = default;
  constexpr Failure(FailureKind kind, RaisePosition position) : kind_(kind), position_(position) {}

  constexpr FailureKind kind() const { return kind_; }
  constexpr RaisePosition position() const { return position_; }

 private:
  FailureKind kind_ = FailureKind::PathFileAccess;
  RaisePosition position_ = RaisePosition::SpentTrapOther;
};

// Abandons the running step and everything above it, up to the innermost
// trap (platform/trap.h). Each host defines it.
[[noreturn]] void raise_failure(FailureKind kind, RaisePosition position);
[[noreturn]] inline void raise_failure(const Failure& failure) {
  raise_failure(failure.kind(), failure.position());
}

}  // namespace kvl
