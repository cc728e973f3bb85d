#pragma once
// DOS error codes as failures. A disk error that INT 24h failed (error 53h)
// is told by the code the program's handler kept.

#include <cstdint>

#include "platform/failure.h"

namespace kvl::dos {

FailureKind failure_kind_of(std::uint16_t dos_error);
[[noreturn]] void raise_dos_error(std::uint16_t dos_error, RaisePosition position);

// Forgets the disk error kept by the INT 24h handler, before a call.
void forget_disk_error();
// Raises the disk error that the INT 24h handler kept during a call that
// DOS then reported as done (where DOS allows no "fail", it ignores).
void raise_kept_disk_error(RaisePosition position);
bool disk_error_kept();

}  // namespace kvl::dos
