#pragma once
// The failure kind of a Windows error code (GetLastError). Kept apart from
// the kinds and their texts because the codes are the host's own.

#include <cstdint>

#include "platform/failure.h"

namespace kvl {

FailureKind failure_kind_from_error(unsigned long error);

// Raises the failure for GetLastError().
[[noreturn]] void raise_last_error(RaisePosition position);

}  // namespace kvl
