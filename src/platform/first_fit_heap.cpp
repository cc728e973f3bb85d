#include "platform/first_fit_heap.h"

namespace kvl {

FirstFitHeap::Block* FirstFitHeap::at(std::uint16_t offset) const {
  return reinterpret_cast<Block*>(base_ + offset);
}

std::uint16_t FirstFitHeap::offset_of(const Block* block) const {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(block) - base_);
}

void FirstFitHeap::initialise(std::uintptr_t base, std::uint16_t start, std::uint16_t end) {
  base_ = base;
  start = static_cast<std::uint16_t>((start + 3) & ~3u);
  end = static_cast<std::uint16_t>(end & ~3u);
  first_free_ = start;
  at(start)->size = static_cast<std::uint16_t>(end - start);
  at(start)->next = 0;
  use_ = {0, 0, static_cast<std::size_t>(end - start)};
}

void* FirstFitHeap::allocate(std::size_t size) {
  if (size > 0xF000) return nullptr;
  auto needed = static_cast<std::uint16_t>((size + kHeader + 3) & ~std::size_t{3});
  if (needed < kSmallest) needed = kSmallest;
  std::uint16_t* link = &first_free_;
  for (std::uint16_t offset = first_free_; offset != 0; offset = at(offset)->next) {
    Block* block = at(offset);
    if (block->size >= needed) {
      if (block->size - needed >= kSmallest) {
        Block* rest = at(static_cast<std::uint16_t>(offset + needed));
        rest->size = static_cast<std::uint16_t>(block->size - needed);
        rest->next = block->next;
        block->size = needed;
        *link = offset_of(rest);
      } else {
        *link = block->next;
      }
      use_.in_use += block->size;
      if (use_.in_use > use_.highest) use_.highest = use_.in_use;
      return reinterpret_cast<char*>(block) + kHeader;
    }
    link = &block->next;
  }
  return nullptr;
}

void FirstFitHeap::free(void* memory) {
  if (memory == nullptr) return;
  Block* block = reinterpret_cast<Block*>(static_cast<char*>(memory) - kHeader);
  const std::uint16_t offset = offset_of(block);
  use_.in_use -= block->size;
  // The free block before it and the one after it, in address order.
  std::uint16_t before = 0;
  std::uint16_t after = first_free_;
  while (after != 0 && after < offset) {
    before = after;
    after = at(after)->next;
  }
  block->next = after;
  if (after != 0 && offset + block->size == after) {
    block->size = static_cast<std::uint16_t>(block->size + at(after)->size);
    block->next = at(after)->next;
  }
  if (before == 0) {
    first_free_ = offset;
  } else if (before + at(before)->size == offset) {
    at(before)->size = static_cast<std::uint16_t>(at(before)->size + block->size);
    at(before)->next = block->next;
  } else {
    at(before)->next = offset;
  }
}

}  // namespace kvl
