#include "platform/dos/dos_error.h"

extern "C" volatile std::uint16_t kvl_disk_error;

namespace kvl::dos {

namespace {

constexpr std::uint16_t kNoDiskError = 0xFFFF;
constexpr std::uint16_t kFailedOnDiskError = 0x53;

// The INT 24h codes (the low byte of DI).
FailureKind kind_of_disk_error(std::uint8_t code) {
  switch (code) {
    case 0x00: return FailureKind::PermissionDenied;   // write-protected
    case 0x01: return FailureKind::DeviceUnavailable;  // unknown unit
    case 0x02: return FailureKind::DiskNotReady;
    case 0x07: return FailureKind::DiskMediaError;  // unknown medium
    case 0x0A: return FailureKind::DeviceFault;     // write fault
    default: return FailureKind::DeviceIoError;
  }
}

}  // namespace

void forget_disk_error() { kvl_disk_error = kNoDiskError; }

bool disk_error_kept() { return kvl_disk_error != kNoDiskError; }

void raise_kept_disk_error(RaisePosition position) {
  if (kvl_disk_error != kNoDiskError)
    raise_failure(kind_of_disk_error(kvl_disk_error & 0xFF), position);
}

FailureKind failure_kind_of(std::uint16_t dos_error) {
  switch (dos_error) {
    case 0x02: return FailureKind::FileNotFound;
    case 0x03: return FailureKind::PathNotFound;
    case 0x04: return FailureKind::TooManyOpenFiles;
    case 0x05:  // access denied: a read-only file, a directory
    case 0x13:  // write-protected
    case 0x20:  // sharing violation
    case 0x21:  // lock violation
      return FailureKind::PermissionDenied;
    case 0x08: return FailureKind::NotEnoughMemory;
    case 0x0F: return FailureKind::DeviceUnavailable;  // no such drive
    case 0x15: return FailureKind::DiskNotReady;
    case 0x1A: return FailureKind::DiskMediaError;  // unknown medium
    case 0x1D: return FailureKind::DeviceFault;     // write fault
    case 0x17:                                      // CRC error
    case 0x19:                                      // seek error
    case 0x1B:                                      // sector not found
    case 0x1E:                                      // read fault
    case 0x1F:                                      // general failure
      return FailureKind::DeviceIoError;
    case 0x27: return FailureKind::DiskFull;
    case kFailedOnDiskError:
      if (kvl_disk_error != kNoDiskError) return kind_of_disk_error(kvl_disk_error & 0xFF);
      return FailureKind::DeviceIoError;
    default: return FailureKind::PathFileAccess;
  }
}

void raise_dos_error(std::uint16_t dos_error, RaisePosition position) {
  raise_failure(failure_kind_of(dos_error), position);
}

}  // namespace kvl::dos
