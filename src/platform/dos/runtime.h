#pragma once
// The DOS build's run-time: what a hosted build gets from its C and C++
// libraries, cut down to what KVL needs in one 64 KiB segment.

#include <cstddef>
#include <cstdint>

namespace kvl::dos {

// The segment of the program's PSP (its own segment, in the tiny model).
std::uint16_t psp_segment();

// For the tests' measure of a run's headroom: heap use in bytes (now, at
// its highest, what it can hold at most), and the bytes of stack never
// touched so far (the stack is filled with a pattern at start).
struct HeapUse {
  std::size_t in_use = 0;
  std::size_t highest = 0;
  std::size_t capacity = 0;
};
HeapUse heap_use();
std::size_t stack_never_used();

// Called once, just before the process ends (the program's vectors, the
// Ctrl-Break state).
void at_exit(void (*restore)());
[[noreturn]] void exit_process(int status);

}  // namespace kvl::dos
