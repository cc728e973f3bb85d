#include "platform/failure.h"

#include <cerrno>
#include <string>

namespace kvl {

std::string_view failure_text(FailureKind kind) {
  switch (kind) {
    case FailureKind::DiskFull: return "Disk full";
    case FailureKind::PermissionDenied: return "Permission denied";
    case FailureKind::PathFileAccess: return "Path/File access error";
    case FailureKind::DiskNotReady: return "Disk not ready";
    case FailureKind::DiskMediaError: return "Disk-media error";
    case FailureKind::DeviceFault: return "Device fault";
    case FailureKind::DeviceUnavailable: return "Device unavailable";
    case FailureKind::DeviceIoError: return "Device I/O error";
    case FailureKind::FileNotFound: return "File not found";
    case FailureKind::PathNotFound: return "Path not found";
    case FailureKind::InvalidPath: return "Invalid path";
    case FailureKind::CommandTooLong: return "Command line too long";
    case FailureKind::NotEnoughMemory: return "Not enough memory";
    case FailureKind::ReadPastEnd: return "Read past end of file";
  }
  return "Path/File access error";
}

FailureKind failure_kind_from_errno(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT: return FailureKind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FailureKind::PermissionDenied;
    case ENOMEDIUM: return FailureKind::DiskNotReady;
    case EMEDIUMTYPE: return FailureKind::DiskMediaError;
    case ENXIO:
    case ENODEV: return FailureKind::DeviceUnavailable;
    case EIO: return FailureKind::DeviceIoError;
    default: return FailureKind::PathFileAccess;
  }
}

Failure::Failure(FailureKind kind, std::uint16_t position)
    : std::runtime_error(std::string(failure_text(kind))), kind_(kind), position_(position) {}

void raise_errno(int error_number, std::uint16_t position) {
  throw Failure(failure_kind_from_errno(error_number), position);
}

}  // namespace kvl
