#include "platform/dos/heap.h"

#include <new>

#include "platform/dos/failure_jump.h"
#include "platform/dos/runtime.h"
#include "platform/first_fit_heap.h"

namespace kvl::dos {

namespace {

// Offsets in the program's one segment, from its start.
FirstFitHeap heap;

}  // namespace

void heap_initialise(std::uint16_t start, std::uint16_t end) { heap.initialise(0, start, end); }
void* heap_allocate(std::size_t size) { return heap.allocate(size); }
void heap_free(void* memory) { heap.free(memory); }

HeapUse heap_use() {
  const FirstFitHeap::Use use = heap.use();
  return {use.in_use, use.highest, use.capacity};
}

}  // namespace kvl::dos

// -- operator new and delete: no memory is a failure, never a null pointer.

void* operator new(std::size_t size) {
  if (void* memory = kvl::dos::heap_allocate(size)) return memory;
  kvl::dos::raise_no_memory();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { kvl::dos::heap_free(memory); }
void operator delete[](void* memory) noexcept { kvl::dos::heap_free(memory); }
// The block's header holds its size, so the size passed is not used.
void operator delete(void* memory, std::size_t) noexcept { kvl::dos::heap_free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { kvl::dos::heap_free(memory); }
