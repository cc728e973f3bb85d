#pragma once
// The heap between the end of .bss and the stack: first fit over a free
// list kept in address order, neighbours merged when a block is freed.
// operator new and delete are defined over it; out of memory raises
// "Not enough memory".

#include <cstddef>
#include <cstdint>

namespace kvl::dos {

void heap_initialise(std::uint16_t start, std::uint16_t end);
// Null when no free block is large enough.
void* heap_allocate(std::size_t size);
void heap_free(void* block);

}  // namespace kvl::dos
