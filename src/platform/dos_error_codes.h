#pragma once
// The failures DOS's error codes stand for, with no OS call: the codes an
// INT 21h call returns with the carry set, and those INT 24h hands a disk
// error handler (the low byte of DI). The DOS build's files and calls use
// them; the hosted builds' tests check them.

#include <cstdint>
#include <optional>

#include "platform/failure.h"

namespace kvl {

// Error 53h is a disk error that the program's INT 24h handler failed:
// `disk_error` is the code that handler kept, when it kept one.
FailureKind kind_of_dos_error(std::uint16_t dos_error, std::optional<std::uint8_t> disk_error);
FailureKind kind_of_disk_error(std::uint8_t disk_error);

// A delete (AH=41h) that DOS refused: "not found" has a place of its own,
// which the run passes over where no file is no failure.
Failure delete_failure(std::uint16_t dos_error, std::optional<std::uint8_t> disk_error);

}  // namespace kvl
