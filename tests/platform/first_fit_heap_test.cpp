/*
 * Runs scripted allocations and frees on a small arena and compares the offset of each returned
 * block with the one expected, which pins down placement, splitting, merging and refusal. Each
 * case is a list of steps played in order on a newly initialised heap, with slots remembering the
 * pointers for later frees. A last test follows the heap's usage counters through a similar
 * sequence.
 */
#include "platform/first_fit_heap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kvl {
namespace {

// One step of a sequence: allocate `size` bytes into `slot` and expect the
// block at `offset` (from the arena's start; -1: none), or free `slot`.
struct Step {
  enum { Allocate, Free } action;
  char slot;
  std::size_t size = 0;
  // Of the memory handed out, not of its header, so the lowest possible value is 8: the heap's
  // start at 4 plus 4 bytes of header.
  long offset = 0;
};

Step allocate(char slot, std::size_t size, long offset) {
  return {Step::Allocate, slot, size, offset};
}
// Size and offset keep their defaults, which a free step does not read.
Step free_slot(char slot) { return {Step::Free, slot}; }

struct Case {
  std::string name;
  // Exclusive: 260 gives 256 bytes, so one request of 252 plus its header fills the heap. With 40,
  // a request of 24 takes 28 of the 36 bytes and leaves 8, just enough for another block; with 36
  // it would leave 4, which stay with the block.
  std::uint16_t end;  // the heap runs from offset 4 to here
  std::vector<Step> steps;
};

// A request of 16 bytes takes a block of 20 (its header included): A, B, C
// and D lie at 4, 24, 44 and 64, their memory 4 bytes further on.
const Case kCases[] = {
    {"blocks follow each other, a request of 0 taking the smallest block",
     260,
     {allocate('A', 16, 8), allocate('B', 0, 28), allocate('C', 1, 36), allocate('D', 5, 44)}},
    {"a freed block merges with the free one before it",
     260,
     {allocate('A', 16, 8), allocate('B', 16, 28), allocate('C', 16, 48), free_slot('A'),
      free_slot('B'), allocate('E', 36, 8)}},
    {"a freed block merges with the free one after it",
     260,
     {allocate('A', 16, 8), allocate('B', 16, 28), allocate('C', 16, 48), free_slot('B'),
      free_slot('A'), allocate('E', 36, 8)}},
    {"a freed block merges with both neighbours",
     260,
     {allocate('A', 16, 8), allocate('B', 16, 28), allocate('C', 16, 48), allocate('D', 16, 68),
      free_slot('A'), free_slot('C'), free_slot('B'), allocate('E', 56, 8)}},
    {"the last block freed merges with the rest of the heap",
     260,
     {allocate('A', 16, 8), allocate('B', 16, 28), free_slot('A'), free_slot('B'),
      allocate('E', 252, 8)}},
    {"first fit: the lowest block large enough, whatever was freed last",
     260,
     {allocate('A', 16, 8), allocate('B', 16, 28), allocate('C', 16, 48), allocate('D', 16, 68),
      free_slot('C'), free_slot('A'), allocate('E', 16, 8), allocate('F', 16, 48)}},
    {"a block too small is passed over",
     260,
     {allocate('A', 4, 8), allocate('B', 16, 16), allocate('C', 16, 36), free_slot('A'),
      allocate('E', 16, 56), allocate('F', 4, 8)}},
    {"a rest of exactly the smallest block is split off",
     40,
     {allocate('A', 24, 8), allocate('B', 1, 36), allocate('C', 1, -1)}},
    {"a rest smaller than the smallest block stays with the block",
     36,
     {allocate('A', 24, 8), allocate('B', 1, -1), free_slot('A'), allocate('C', 28, 8)}},
    {"running out, and room again once a block is freed",
     260,
     {allocate('A', 200, 8), allocate('B', 60, -1), allocate('C', 48, 212), allocate('D', 1, -1),
      free_slot('A'), allocate('E', 196, 8)}},
    {"more than the segment can hold is refused at once",
     260,
     {allocate('A', 0xF001, -1), allocate('B', ~std::size_t{0}, -1), allocate('C', 16, 8)}},
};

TEST(FirstFitHeap, AllocateAndFreeSequences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Static, so the bytes of the case before are still in it when initialise sets the heap up
    // again.
    alignas(16) static unsigned char arena[512];
    const auto base = reinterpret_cast<std::uintptr_t>(arena);
    FirstFitHeap heap;
    heap.initialise(base, 4, c.end);
    std::map<char, void*> slots;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.action == Step::Free) {
        // Checks nothing by itself: a wrong merge shows in the offset of a later allocation.
        // Freeing A and B of 20 bytes each, for example, must leave 40 in one piece for a request
        // of 36.
        heap.free(slots[step.slot]);
        continue;
      }
      void* memory = heap.allocate(step.size);
      slots[step.slot] = memory;
      // A refusal becomes -1, which no block can have as its offset.
      const long offset = memory == nullptr
                              ? -1
                              : static_cast<long>(reinterpret_cast<std::uintptr_t>(memory) - base);
      EXPECT_EQ(offset, step.offset) << "step " << i << ": " << step.slot << " of " << step.size;
    }
  }
}

// What the DOS tests' measure of a run's headroom reads.
TEST(FirstFitHeap, CountsTheBytesGivenOutAndTheMostAtOnce) {
  alignas(16) static unsigned char arena[512];
  FirstFitHeap heap;
  heap.initialise(reinterpret_cast<std::uintptr_t>(arena), 4, 260);
  void* a = heap.allocate(16);
  void* b = heap.allocate(16);
  heap.free(a);
  // Takes the smallest block, 8 bytes with its header, which brings the count from 20 back up to
  // 28.
  heap.allocate(0);
  heap.allocate(1000);  // refused: counts nothing
  const FirstFitHeap::Use use = heap.use();
  EXPECT_EQ(use.in_use, 28u);  // b and the smallest block
  // Both blocks of 20 before the first free; the later fall to 20 and rise to 28 leave the peak
  // alone.
  EXPECT_EQ(use.highest, 40u);
  // From offset 4 to 260, headers included, as in the other two counts.
  EXPECT_EQ(use.capacity, 256u);
  heap.free(b);
  EXPECT_EQ(heap.use().in_use, 8u);
}

}  // namespace
}  // namespace kvl
