// SPY.COM: what a program's own INT 21h calls meet. "SPY.COM I" stays
// resident with an INT 21h handler (dos_spy.S) that notes, at the first
// opening of DIRS.LST, the Ctrl-Break checking and whether INT 23h and
// INT 24h are the opener's own. "SPY.COM R FILE" finds the resident copy
// (INT 21h points into it), puts the handler it replaced back and writes
// what it noted to FILE: opened (1 or 0), the checking (1 on, 0 off), then
// INT 23h and INT 24h each in the opener's segment (1) or not (0):
// "1 0 11". "SPY.COM H<n>" stays resident as "I" does, and at the n-th
// opening of DIRS.LST writes M to port E9h and waits 3 s: on the
// genuine DOS the host acts then (at_mark); "SPY.COM D<n>" does the same
// at the n-th deletion of DIRS.LST (before the interpreter). "SPY.COM M" stays resident
// as "I" does, and at the next resize of the block first resized to 1000h
// paragraphs (KVL.COM's claim-back after its shrink and the interpreter)
// damages that block's memory control block until its program ends.

#include "dos_io.h"

extern "C" {
extern volatile std::uint32_t kvl_spy_old;
extern volatile char kvl_spy_name[8];
extern volatile std::uint8_t kvl_spy_seen, kvl_spy_break, kvl_spy_23, kvl_spy_24, kvl_spy_hold,
    kvl_spy_call, kvl_spy_memory;
void kvl_spy_dos();
extern char __bss_end[];
}

using namespace kvl;
using namespace kvl::test;

namespace {

std::uint16_t offset(const volatile void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

int report(std::string_view file) {
  dos::Registers vector = dos::registers(0x3521);
  dos::dos_call(vector);
  const std::uint16_t resident = vector.es;
  for (std::uint16_t i = 0; i < 8; ++i) {
    if (dos::peek(resident, static_cast<std::uint16_t>(offset(kvl_spy_name) + i)) != "DIRS.LST"[i])
      return 1;  // INT 21h is not SPY's
  }
  dos::Registers back = dos::registers(0x2521);
  back.dx = dos::peek_word(resident, offset(&kvl_spy_old));
  back.ds = dos::peek_word(resident, static_cast<std::uint16_t>(offset(&kvl_spy_old) + 2));
  dos::dos_call(back);
  char line[] = "0 0 00\r\n";
  line[0] = static_cast<char>('0' + dos::peek(resident, offset(&kvl_spy_seen)));
  line[2] = static_cast<char>('0' + (dos::peek(resident, offset(&kvl_spy_break)) & 1));
  line[4] = static_cast<char>('0' + dos::peek(resident, offset(&kvl_spy_23)));
  line[5] = static_cast<char>('0' + dos::peek(resident, offset(&kvl_spy_24)));
  const int out = create_file(file);
  if (out < 0) return 1;
  write_file(out, line, sizeof line - 1);
  close_file(out);
  return 0;
}

}  // namespace

int main(int, char**) {
  std::string_view tail = command_tail();
  while (!tail.empty() && (tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
  if (tail.starts_with("R ")) return report(tail.substr(2));
  if (tail == "M") {
    kvl_spy_memory = 1;
  } else if ((tail.starts_with("H") || tail.starts_with("D")) && tail.size() == 2) {
    kvl_spy_hold = static_cast<std::uint8_t>(tail[1] - '0');
    if (tail[0] == 'D') kvl_spy_call = 0x41;
  } else if (tail != "I") {
    return 2;
  }
  dos::Registers old = dos::registers(0x3521);
  dos::dos_call(old);
  kvl_spy_old = (std::uint32_t{old.es} << 16) | old.bx;
  dos::Registers set = dos::registers(0x2521);
  set.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&kvl_spy_dos));
  dos::dos_call(set);
  dos::Registers keep = dos::registers(0x3100);
  keep.dx = static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__bss_end) + 15) / 16);
  dos::dos_call(keep);
  return 0;
}
