#include "platform/posix/errno_failure.h"

#include <cerrno>

namespace kvl {

FailureKind failure_kind_from_errno(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FailureKind::DiskFull;  // past the file-size limit: as a full disk
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FailureKind::PermissionDenied;
#ifdef ENOMEDIUM  // Linux's: a drive without a medium
    case ENOMEDIUM: return FailureKind::DiskNotReady;
#endif
#ifdef EMEDIUMTYPE  // Linux's: a medium the drive cannot read
    case EMEDIUMTYPE: return FailureKind::DiskMediaError;
#endif
    case ENXIO:
    case ENODEV: return FailureKind::DeviceUnavailable;
    case EIO: return FailureKind::DeviceIoError;
    case EMFILE:
    case ENFILE: return FailureKind::TooManyOpenFiles;
    default: return FailureKind::PathFileAccess;
  }
}

void raise_errno(int error_number, RaisePosition position) {
  raise_failure(failure_kind_from_errno(error_number), position);
}

}  // namespace kvl
