// KEYSTUF.COM <ticks> <keys>: types <keys> as if at the keyboard (INT 16h
// AH=05h). With 0 ticks at once; otherwise it stays resident and types them
// once that many timer ticks (18.2 a second) have passed, so that a key
// can come after a program has discarded the keys typed ahead.
// KEYSTUF.COM W<ticks>: waits that many ticks, then ends.

#include "dos_io.h"

extern "C" {
extern volatile std::uint16_t kvl_key_ticks;
extern volatile std::uint32_t kvl_key_old_tick;
extern volatile char kvl_keys[16];
void kvl_key_tick();
extern char __bss_end[];
}

using namespace kvl;
using namespace kvl::test;

int main(int, char**) {
  std::string_view tail = command_tail();
  const bool wait = !tail.empty() && tail.front() == 'W';
  if (wait) tail.remove_prefix(1);
  std::uint16_t ticks = 0;
  while (!tail.empty() && tail.front() >= '0' && tail.front() <= '9') {
    ticks = static_cast<std::uint16_t>(ticks * 10 + (tail.front() - '0'));
    tail.remove_prefix(1);
  }
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  while (!tail.empty() && (tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
  if (wait) {
    const std::uint16_t start = dos::peek_word(0x40, 0x6C);
    while (static_cast<std::uint16_t>(dos::peek_word(0x40, 0x6C) - start) < ticks) {
    }
    return 0;
  }
  if (ticks == 0) {
    for (char key : tail) {
      dos::Registers r = dos::registers(0x0500);
      r.cx = static_cast<std::uint8_t>(key);
      dos::keyboard_call(r);
    }
    return 0;
  }
  for (std::size_t i = 0; i < tail.size() && i < 15; ++i) kvl_keys[i] = tail[i];
  dos::Registers old = dos::registers(0x351C);
  dos::dos_call(old);
  kvl_key_old_tick = (std::uint32_t{old.es} << 16) | old.bx;
  kvl_key_ticks = ticks;
  dos::Registers set = dos::registers(0x251C);
  set.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&kvl_key_tick));
  dos::dos_call(set);
  // Resident: the program up to the end of its data.
  dos::Registers keep = dos::registers(0x3100);
  keep.dx = static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__bss_end) + 15) / 16);
  dos::dos_call(keep);
  return 0;
}
