/*
 * Hands register sets to the DOS and BIOS interrupts through three external routines, and reaches
 * memory in other segments with inline assembly. A caller starts from registers(), fills in what
 * its call needs and finds the results in the same structure. The word copy and fill go through
 * the single-word accesses, so FS is loaded anew for each one.
 */
#include "platform/dos/dos_api.h"

extern "C" {
void kvl_interrupt_0x10(kvl::dos::Registers* registers);
void kvl_interrupt_0x16(kvl::dos::Registers* registers);
void kvl_interrupt_0x21(kvl::dos::Registers* registers);
}

namespace kvl::dos {

std::uint16_t own_segment() {
  std::uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

Registers registers(std::uint16_t ax) {
  Registers r;
  r.ax = ax;
  // Offsets from offset_of fit these segments; a call on other memory must overwrite them.
  r.ds = own_segment();
  r.es = r.ds;
  return r;
}

void dos_call(Registers& registers) { kvl_interrupt_0x21(&registers); }
void video_call(Registers& registers) { kvl_interrupt_0x10(&registers); }
void keyboard_call(Registers& registers) { kvl_interrupt_0x16(&registers); }

// Far accesses go through FS, which gcc's code never uses.
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  // The whole 32-bit register forms the address, so the offset is widened with zeros above it.
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "b"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "b"(static_cast<std::uint32_t>(offset)), "q"(value)
               : "memory");
}

std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "b"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(segment), "b"(static_cast<std::uint32_t>(offset)), "r"(value)
               : "memory");
}

void move_words(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                std::uint16_t count) {
  // Going upwards, a copy from 4 to 2 reads the word at 4 before the second step overwrites it.
  for (std::uint16_t i = 0; i < count; ++i) {
    poke_word(segment, destination + 2 * i, peek_word(segment, source + 2 * i));
  }
}

void fill_words(std::uint16_t segment, std::uint16_t destination, std::uint16_t value,
                std::uint16_t count) {
  // Offsets count bytes, hence 2 * i; past FFFFh they wrap to the segment's start.
  for (std::uint16_t i = 0; i < count; ++i) poke_word(segment, destination + 2 * i, value);
}

}  // namespace kvl::dos
