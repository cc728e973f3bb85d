#pragma once
// Starting the command interpreter (EXEC, AX=4B00h) and waiting for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvl::dos {

// The child's command tail: PSP 81h-FFh, the tail and its closing CR.
constexpr std::size_t kCommandTailRoom = 127;

// How a program ended, as DOS reports it (INT 21h AH=4Dh).
constexpr std::uint8_t kEndedByControlC = 1;
constexpr std::uint8_t kEndedByDiskError = 2;  // Abort at DOS's question

// Starts `program` with the command tail `tail` (at most 126 bytes, so
// that the closing CR fits; the length byte and the CR are added) and the
// program's environment, and returns how it ended (kEndedBy..., 0 for a
// normal end) when it has ended. Around it the memory block is shrunk to
// the program's segment and claimed back after (the largest block offered
// when not all of it), and the machine's handlers are the system's own.
// Raises when the tail does not fit, the program can't be started or the
// memory can't be claimed back.
std::uint8_t start_program(const std::string& program, std::string_view tail);

}  // namespace kvl::dos
