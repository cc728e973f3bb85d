/*
 * Windows error codes are folded into the program's failure kinds by one switch, and the thread's
 * last error is raised through it. Several codes may share a kind, so the exact code can't be
 * recovered from the failure.
 */
#include "platform/windows/windows_failure.h"

#include "platform/windows/windows_api.h"

namespace kvl {

FailureKind failure_kind_from_error(unsigned long error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FailureKind::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return FailureKind::PermissionDenied;
    case ERROR_NOT_READY: return FailureKind::DiskNotReady;
    case ERROR_WRONG_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_UNRECOGNIZED_MEDIA: return FailureKind::DiskMediaError;
    case ERROR_WRITE_FAULT: return FailureKind::DeviceFault;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST: return FailureKind::DeviceUnavailable;
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return FailureKind::DeviceIoError;
    case ERROR_FILE_NOT_FOUND: return FailureKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND: return FailureKind::PathNotFound;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return FailureKind::NotEnoughMemory;
    case ERROR_TOO_MANY_OPEN_FILES: return FailureKind::TooManyOpenFiles;
    // A code not listed still gives a failure, this general kind; even ERROR_SUCCESS does.
    default: return FailureKind::PathFileAccess;
  }
}

// Call this directly after the failed API call: another Windows call in between, such as a
// handle's CloseHandle, may replace the code and so change the kind raised.
void raise_last_error(RaisePosition position) {
  raise_failure(failure_kind_from_error(::GetLastError()), position);
}

}  // namespace kvl
