/*
 * Carves one range of the program's segment into blocks and backs operator new and delete with
 * them. heap_initialise must run first: until then the free list is empty and every request fails.
 * An allocation splits or unlinks a free block, and a freed one goes back in at its address. Both
 * keep the byte counts, headers included, that heap_use reports.
 */
#include "platform/dos/heap.h"

#include <new>

#include "platform/dos/failure_jump.h"
#include "platform/dos/runtime.h"

namespace kvl::dos {

namespace {

// Every block starts with its size, header included, a multiple of 4; a
// free block holds the offset of the next free one after its size.
struct Block {
  std::uint16_t size;
  std::uint16_t next;  // free blocks only; 0 ends the list
};

constexpr std::uint16_t kHeader = 4;
constexpr std::uint16_t kSmallest = 8;

std::uint16_t first_free = 0;
std::size_t in_use = 0;
std::size_t highest = 0;
std::size_t capacity = 0;

Block* at(std::uint16_t offset) { return reinterpret_cast<Block*>(std::uintptr_t{offset}); }
std::uint16_t offset_of_block(const Block* block) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(block));
}

}  // namespace

void heap_initialise(std::uint16_t start, std::uint16_t end) {
  // The start goes up and the end down to a multiple of 4: 0x1235 becomes 0x1238, and 0xFFFE
  // becomes 0xFFFC.
  start = static_cast<std::uint16_t>((start + 3) & ~3u);
  end = static_cast<std::uint16_t>(end & ~3u);
  first_free = start;
  at(start)->size = static_cast<std::uint16_t>(end - start);
  at(start)->next = 0;
  capacity = end - start;
}

void* heap_allocate(std::size_t size) {
  // Keeps the rounded size within 16 bits: 0xF000 bytes need a block of 0xF004.
  if (size > 0xF000) return nullptr;
  // 5 bytes need a block of 12; 0 bytes round to 4 and are raised to 8.
  auto needed = static_cast<std::uint16_t>((size + kHeader + 3) & ~std::size_t{3});
  if (needed < kSmallest) needed = kSmallest;
  // Points at the field that leads to the current block, first_free or the previous block's next,
  // so the head is unlinked like any other.
  std::uint16_t* link = &first_free;
  for (std::uint16_t offset = first_free; offset != 0; offset = at(offset)->next) {
    Block* block = at(offset);
    if (block->size >= needed) {
      // A rest below 8 bytes stays with the block: 12 needed from a block of 16 takes all 16.
      if (block->size - needed >= kSmallest) {
        Block* rest = at(static_cast<std::uint16_t>(offset + needed));
        rest->size = static_cast<std::uint16_t>(block->size - needed);
        rest->next = block->next;
        block->size = needed;
        *link = offset_of_block(rest);
      } else {
        *link = block->next;
      }
      in_use += block->size;
      if (in_use > highest) highest = in_use;
      return reinterpret_cast<char*>(block) + kHeader;
    }
    link = &block->next;
  }
  return nullptr;
}

void heap_free(void* memory) {
  if (memory == nullptr) return;
  Block* block = reinterpret_cast<Block*>(static_cast<char*>(memory) - kHeader);
  const std::uint16_t offset = offset_of_block(block);
  in_use -= block->size;
  // The free block before it and the one after it, in address order.
  std::uint16_t before = 0;
  std::uint16_t after = first_free;
  while (after != 0 && after < offset) {
    before = after;
    after = at(after)->next;
  }
  block->next = after;
  // Merged with the block after it first, so that the merge with the one before takes in all
  // three.
  if (after != 0 && offset + block->size == after) {
    block->size = static_cast<std::uint16_t>(block->size + at(after)->size);
    block->next = at(after)->next;
  }
  if (before == 0) {
    first_free = offset;
  } else if (before + at(before)->size == offset) {
    at(before)->size = static_cast<std::uint16_t>(at(before)->size + block->size);
    at(before)->next = block->next;
  } else {
    at(before)->next = offset;
  }
}

HeapUse heap_use() { return {in_use, highest, capacity}; }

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
