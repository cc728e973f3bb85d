/*
 * One shared word carries a disk error out of the INT 24h handler: callers reset it before a DOS
 * call, then read it to raise the error or qualify DOS's code.
 */
#include "platform/dos/dos_error.h"

#include "platform/dos_error_codes.h"

extern "C" volatile std::uint16_t kvl_disk_error;

namespace kvl::dos {

namespace {

// 0 counts as a kept error too, so the empty mark lies beyond a byte.
constexpr std::uint16_t kNoDiskError = 0xFFFF;

}  // namespace

void forget_disk_error() { kvl_disk_error = kNoDiskError; }

bool disk_error_kept() { return kvl_disk_error != kNoDiskError; }

std::optional<std::uint8_t> kept_disk_error() {
  const std::uint16_t kept = kvl_disk_error;
  if (kept == kNoDiskError) return std::nullopt;
  return static_cast<std::uint8_t>(kept & 0xFF);
}

void raise_kept_disk_error(RaisePosition position) {
  if (const std::optional<std::uint8_t> kept = kept_disk_error())
    raise_failure(kind_of_disk_error(*kept), position);
}

void raise_dos_error(std::uint16_t dos_error, RaisePosition position) {
  raise_failure(kind_of_dos_error(dos_error, kept_disk_error()), position);
}

}  // namespace kvl::dos
