#pragma once
// The DOS build's run-time: what a hosted build gets from its C and C++
// libraries, cut down to what KVL needs in one 64 KiB segment.

#include <cstddef>
#include <cstdint>

namespace kvl::dos {

// The segment of the program's PSP (its own segment, in the tiny model).
std::uint16_t psp_segment();

// Called once, just before the process ends (the program's vectors, the
// Ctrl-Break state).
void at_exit(void (*restore)());
[[noreturn]] void exit_process(int status);

}  // namespace kvl::dos
