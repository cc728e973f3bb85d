#include "platform/dos/break_keys.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/dos/dos_api.h"

namespace kvl::dos {

namespace {

// The BIOS data area.
constexpr std::uint16_t kBios = 0x40;
constexpr std::uint16_t kRingHead = 0x1A;   // the next key to be read
constexpr std::uint16_t kRingTail = 0x1C;   // where the next key typed goes
constexpr std::uint16_t kRingStart = 0x80;  // an AT's BIOS says where the ring is
constexpr std::uint16_t kRingEnd = 0x82;
constexpr std::uint16_t kBreakFlag = 0x71;     // bit 7: Ctrl-Break was pressed
constexpr std::uint16_t kKeyboardKind = 0x96;  // bit 4: an enhanced keyboard
constexpr std::size_t kMaxKeys = 64;

struct Ring {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  bool holds(std::uint16_t offset) const {
    return offset >= start && offset < end && (offset - start) % 2 == 0;
  }
};

std::uint16_t g_mark = 0;  // the ring's tail when last looked at
bool g_flag_at_start = false;

// Where the BIOS keeps its ring of typed keys (the AT's place, else the
// PC's); none when neither holds the head and the tail.
Ring keyboard_ring() {
  const std::uint16_t head = peek_word(kBios, kRingHead);
  const std::uint16_t tail = peek_word(kBios, kRingTail);
  const std::array<Ring, 2> places = {
      Ring{peek_word(kBios, kRingStart), peek_word(kBios, kRingEnd)}, Ring{0x1E, 0x3E}};
  for (const Ring& ring : places) {
    if (ring.start < ring.end && static_cast<std::size_t>(ring.end - ring.start) <= 2 * kMaxKeys &&
        ring.holds(head) && ring.holds(tail))
      return ring;
  }
  return {};
}

// What DOS takes for Ctrl-C (character 03h: Ctrl-C, Alt and 3 on the
// keypad), or the empty word the BIOS stores after Ctrl-Break.
bool is_break_key(std::uint16_t key) { return (key & 0xFF) == 0x03 || key == 0; }

// Whether the ring's words from `from` up to `to` hold one.
bool break_key_between(const Ring& ring, std::uint16_t from, std::uint16_t to) {
  if (!ring.holds(from) || !ring.holds(to)) return false;
  for (std::uint16_t at = from; at != to;) {
    if (is_break_key(peek_word(kBios, at))) return true;
    at = static_cast<std::uint16_t>(at + 2 == ring.end ? ring.start : at + 2);
  }
  return false;
}

// The BIOS's record of a Ctrl-Break, taken and cleared.
bool take_break_flag() {
  const std::uint8_t flags = peek(kBios, kBreakFlag);
  if ((flags & 0x80) == 0) return false;
  poke(kBios, kBreakFlag, static_cast<std::uint8_t>(flags & 0x7F));
  return true;
}

// An empty ring moved to its start. The BIOS empties the ring on Ctrl-Break
// and puts the empty word at its start, its tail one word on; a DOS that
// acts on the key reads that word and clears the flag (FreeDOS's kernel
// takes the flag as its own sign of a Ctrl-Break). Were the tail already
// one word on, such a press would leave the ring's places as they were.
void move_empty_ring_to_start(const Ring& ring) {
  asm volatile("cli" ::: "memory");
  const std::uint16_t head = peek_word(kBios, kRingHead);
  if (ring.end != 0 && head == peek_word(kBios, kRingTail) && head != ring.start) {
    poke_word(kBios, kRingHead, ring.start);
    poke_word(kBios, kRingTail, ring.start);
  }
  asm volatile("sti" ::: "memory");
}

// Every waiting key read, the others typed back in their order. After
// Ctrl-Break DOS's console driver holds a Ctrl-C of its own for its next
// read: the console's flush (AX=0C00h) drops it.
void drop_break_keys(bool after_ctrl_break) {
  const bool enhanced = (peek(kBios, kKeyboardKind) & 0x10) != 0;
  std::array<std::uint16_t, kMaxKeys> kept{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < kMaxKeys; ++i) {
    Registers waiting = registers(enhanced ? 0x1100 : 0x0100);
    keyboard_call(waiting);
    if (waiting.zero()) break;
    Registers key = registers(enhanced ? 0x1000 : 0x0000);
    keyboard_call(key);
    if (!is_break_key(key.ax)) kept[count++] = key.ax;
  }
  if (after_ctrl_break) {
    Registers flush = registers(0x0C00);
    dos_call(flush);
  }
  for (std::size_t i = 0; i < count; ++i) {
    Registers type = registers(0x0500);
    type.cx = kept[i];
    keyboard_call(type);
  }
}

}  // namespace

void watch_break_keys() {
  g_flag_at_start = (peek(kBios, kBreakFlag) & 0x80) != 0;
  poke(kBios, kBreakFlag, static_cast<std::uint8_t>(peek(kBios, kBreakFlag) & 0x7F));
  move_empty_ring_to_start(keyboard_ring());
  g_mark = peek_word(kBios, kRingTail);
}

bool take_break_keys() {
  const bool ctrl_break = take_break_flag();
  const Ring ring = keyboard_ring();
  const std::uint16_t head = peek_word(kBios, kRingHead);
  const std::uint16_t tail = peek_word(kBios, kRingTail);
  // Typed since, read by DOS or not; still waiting.
  const bool typed = break_key_between(ring, g_mark, tail);
  const bool waiting = break_key_between(ring, head, tail);
  // Keys waiting with the tail one word past the ring's start, where a
  // Ctrl-Break puts it: typed back one word on, so that a Ctrl-Break moves it.
  const bool tail_where_break_puts_it =
      ring.end != 0 && head != tail && tail == static_cast<std::uint16_t>(ring.start + 2);
  if (waiting || ctrl_break || tail_where_break_puts_it) drop_break_keys(ctrl_break);
  move_empty_ring_to_start(ring);
  g_mark = peek_word(kBios, kRingTail);
  return ctrl_break || typed || waiting;
}

// A Ctrl-Break this run took stays taken: FreeDOS would act on a flag left
// set at the next DOS call that checks, and ask its batch question.
void end_break_watch() {
  if (g_flag_at_start)
    poke(kBios, kBreakFlag, static_cast<std::uint8_t>(peek(kBios, kBreakFlag) | 0x80));
}

}  // namespace kvl::dos
