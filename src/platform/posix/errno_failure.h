#pragma once
// The failure kind of a POSIX error number. Kept apart from the kinds and
// their texts because the numbers (ENOMEDIUM, EDQUOT...) are the host's own.

#include "platform/failure.h"

namespace kvl {

FailureKind failure_kind_from_errno(int error_number);

// Raises the failure for a host error number.
[[noreturn]] void raise_errno(int error_number, RaisePosition position);

}  // namespace kvl
