#pragma once
// A failure is raised, never returned: every failing operation throws a
// Failure, and the failure trap is the one place that catches it.

#include <cstdint>
#include <stdexcept>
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
};

// The standard failure text of a kind, as the last-resort message shows it.
std::string_view failure_text(FailureKind kind);

class Failure : public std::runtime_error {
 public:
  Failure(FailureKind kind, RaisePosition position);

  FailureKind kind() const { return kind_; }
  RaisePosition position() const { return position_; }

 private:
  FailureKind kind_;
  RaisePosition position_;
};

// The failure that the exception being handled stands for: a Failure as it
// is, no memory as "Not enough memory" and anything else as "Path/File
// access error", both at `elsewhere`. Only inside a catch.
Failure current_failure(RaisePosition elsewhere);

}  // namespace kvl
