#pragma once
// The DOS and BIOS API: calls of DOS (INT 21h) and the BIOS (INT 10h
// video, INT 16h keyboard), the registers going in and coming back through
// one structure, and far memory.

#include <cstddef>
#include <cstdint>

namespace kvl::dos {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
  std::uint16_t flags = 0;

  bool carry() const { return (flags & 1) != 0; }
  bool zero() const { return (flags & 0x40) != 0; }
};

// start.S loads and stores the registers at these offsets.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bx) == 2 &&
              offsetof(Registers, cx) == 4 && offsetof(Registers, dx) == 6 &&
              offsetof(Registers, si) == 8 && offsetof(Registers, di) == 10 &&
              offsetof(Registers, ds) == 12 && offsetof(Registers, es) == 14 &&
              offsetof(Registers, flags) == 16 && sizeof(Registers) == 18);

// The parameter block of EXEC (INT 21h AX=4B00h): the child's environment
// segment, its command tail and its two FCBs, as far pointers.
#pragma pack(push, 1)
struct ExecParameters {
  std::uint16_t environment;
  std::uint16_t tail_offset;
  std::uint16_t tail_segment;
  std::uint16_t fcb1_offset;
  std::uint16_t fcb1_segment;
  std::uint16_t fcb2_offset;
  std::uint16_t fcb2_segment;
};
#pragma pack(pop)
static_assert(sizeof(ExecParameters) == 14);

// This program's one segment (CS = DS = ES = SS).
std::uint16_t own_segment();
// The offset of an object of this program in its segment.
inline std::uint16_t offset_of(const void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// Registers with DS and ES set to the program's segment.
Registers registers(std::uint16_t ax);

void dos_call(Registers& registers);       // INT 21h
void video_call(Registers& registers);     // INT 10h
void keyboard_call(Registers& registers);  // INT 16h

// Far memory, byte by byte (the environment, the screen, vectors).
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset);
void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// Copies `count` words within segment `segment` (overlapping ranges go
// upwards: source above destination) and fills words.
void move_words(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                std::uint16_t count);
void fill_words(std::uint16_t segment, std::uint16_t destination, std::uint16_t value,
                std::uint16_t count);

}  // namespace kvl::dos
