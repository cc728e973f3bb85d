// BIOSKEYS.COM B | C | W <file>: B sets the BIOS's Ctrl-Break flag
// (0040:0071h bit 7) as its keyboard handler does on Ctrl-Break, which
// DOSBox can't be made to press; C types Ctrl-C (its word 2E03h, INT 16h
// AH=05h), which a batch line can't hold. W writes to <file> that flag, 1 or 0, and the words of
// the keys waiting in the type-ahead, read out, as four hexadecimal digits each ("0 0061 0062").

#include "dos_io.h"

using namespace kvl;
using namespace kvl::test;

namespace {

void hex(char* out, std::uint16_t value) {
  for (int i = 0; i < 4; ++i) out[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
}

}  // namespace

int main(int, char**) {
  std::string_view tail = command_tail();
  const std::uint8_t flags = dos::peek(0x40, 0x71);
  if (tail.substr(0, 1) == "B") {
    dos::poke(0x40, 0x71, static_cast<std::uint8_t>(flags | 0x80));
    return 0;
  }
  if (tail.substr(0, 1) == "C") {
    dos::Registers r = dos::registers(0x0500);
    r.cx = 0x2E03;
    dos::keyboard_call(r);
    return 0;
  }
  tail.remove_prefix(tail.size() < 2 ? tail.size() : 2);
  while (!tail.empty() && (tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
  char line[1 + 5 * 16 + 2] = {};
  std::uint16_t size = 0;
  line[size++] = (flags & 0x80) != 0 ? '1' : '0';
  for (int i = 0; i < 16; ++i) {
    dos::Registers waiting = dos::registers(0x0100);
    dos::keyboard_call(waiting);
    if (waiting.zero()) break;
    dos::Registers key = dos::registers(0x0000);
    dos::keyboard_call(key);
    line[size++] = ' ';
    hex(line + size, key.ax);
    size += 4;
  }
  line[size++] = '\r';
  line[size++] = '\n';
  const int out = create_file(tail);
  if (out < 0) return 1;
  write_file(out, line, size);
  close_file(out);
  return 0;
}
