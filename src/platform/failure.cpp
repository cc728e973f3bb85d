#include "platform/failure.h"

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
    case FailureKind::ListingCommandFailed: return "Listing command failed";
  }
  return "Path/File access error";
}

}  // namespace kvl
