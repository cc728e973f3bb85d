#pragma once
// A failure is raised, never returned: every failing operation throws a
// Failure, and the failure trap is the one place that catches it.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace kvl {

enum class FailureKind : std::uint8_t {
  DiskFull,
  PermissionDenied,
  PathFileAccess,
  DiskNotReady,
  DiskMediaError,
  DeviceFault,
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
  // `position` identifies the place that raised: each raise site passes its
  // own fixed value, shown as 0000:XXXX in the last-resort message.
  Failure(FailureKind kind, std::uint16_t position);

  FailureKind kind() const { return kind_; }
  std::uint16_t position() const { return position_; }

 private:
  FailureKind kind_;
  std::uint16_t position_;
};

}  // namespace kvl
