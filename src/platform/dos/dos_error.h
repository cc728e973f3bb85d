#pragma once
// DOS error codes as failures (platform/dos_error_codes.h). A disk error
// that INT 24h failed (error 53h) is told by the code the program's
// handler kept.

#include <cstdint>
#include <optional>

#include "platform/failure.h"

namespace kvl::dos {

[[noreturn]] void raise_dos_error(std::uint16_t dos_error, RaisePosition position);

// Forgets the disk error kept by the INT 24h handler, before a call.
void forget_disk_error();
// Raises the disk error that the INT 24h handler kept during a call that
// DOS then reported as done (where DOS allows no "fail", it ignores).
void raise_kept_disk_error(RaisePosition position);
bool disk_error_kept();
// The INT 24h code kept since the last forget_disk_error(), if any.
std::optional<std::uint8_t> kept_disk_error();

}  // namespace kvl::dos
