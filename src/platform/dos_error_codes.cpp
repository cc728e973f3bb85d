#include "platform/dos_error_codes.h"

namespace kvl {

namespace {

constexpr std::uint16_t kFileNotFound = 0x02;
constexpr std::uint16_t kFailedOnDiskError = 0x53;

}  // namespace

FailureKind kind_of_disk_error(std::uint8_t disk_error) {
  switch (disk_error) {
    case 0x00: return FailureKind::PermissionDenied;   // write-protected
    case 0x01: return FailureKind::DeviceUnavailable;  // unknown unit
    case 0x02: return FailureKind::DiskNotReady;
    case 0x07: return FailureKind::DiskMediaError;  // unknown medium
    case 0x0A: return FailureKind::DeviceFault;     // write fault
    default: return FailureKind::DeviceIoError;
  }
}

FailureKind kind_of_dos_error(std::uint16_t dos_error, std::optional<std::uint8_t> disk_error) {
  switch (dos_error) {
    case kFileNotFound: return FailureKind::FileNotFound;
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
      return disk_error ? kind_of_disk_error(*disk_error) : FailureKind::DeviceIoError;
    default: return FailureKind::PathFileAccess;
  }
}

Failure delete_failure(std::uint16_t dos_error, std::optional<std::uint8_t> disk_error) {
  return Failure(kind_of_dos_error(dos_error, disk_error), dos_error == kFileNotFound
                                                               ? RaisePosition::DeleteNotFound
                                                               : RaisePosition::DeleteError);
}

}  // namespace kvl
