#pragma once
// The heap's logic, with no OS call: first fit over a free list kept in
// address order, a freed block merged with the free neighbours before and
// after it. Blocks are named by 16-bit offsets from a base: the DOS build's
// base is its segment's start, a test's an array of its own. Offset 0 ends
// the free list, so no block starts there.

#include <cstddef>
#include <cstdint>

namespace kvl {

class FirstFitHeap {
 public:
  // Every block starts with a header of its size (header included, a
  // multiple of 4); a free block holds the offset of the next free one after
  // it. A free block is split only when the rest can hold a header and 4
  // bytes more.
  static constexpr std::uint16_t kHeader = 4;
  static constexpr std::uint16_t kSmallest = 8;

  // Constant-initialised: the DOS build's heap is ready before any
  // constructor runs.
  constexpr FirstFitHeap() = default;

  // One free block from `start` to `end`, both rounded inwards to 4; `start`
  // is above 0.
  void initialise(std::uintptr_t base, std::uint16_t start, std::uint16_t end);
  // Null when no free block is large enough.
  void* allocate(std::size_t size);
  // A block that allocate gave, or null.
  void free(void* memory);

  // Bytes in blocks given out (headers included): now, at the most so far,
  // and what the heap holds.
  struct Use {
    std::size_t in_use = 0;
    std::size_t highest = 0;
    std::size_t capacity = 0;
  };
  Use use() const { return use_; }

 private:
  struct Block {
    std::uint16_t size;
    std::uint16_t next;  // free blocks only; 0 ends the list
  };

  Block* at(std::uint16_t offset) const;
  std::uint16_t offset_of(const Block* block) const;

  std::uintptr_t base_ = 0;
  std::uint16_t first_free_ = 0;
  Use use_;
};

}  // namespace kvl
