// SCRDUMP.COM: writes the colour text screen, B800:0000 (4000 bytes:
// character and attribute of each cell, row by row), then the cursor's row
// and column (from 0, BIOS page 0), 1 when a key is waiting (else 0) and
// the Ctrl-Break checking (1 on, 0 off), to the file its tail names
// (SCREEN.DMP when none).

#include "dos_io.h"

using namespace kvl;
using namespace kvl::test;

namespace {
char cells[4004];
}

int main(int, char**) {
  for (std::uint16_t i = 0; i < 4000; ++i) cells[i] = static_cast<char>(dos::peek(0xB800, i));
  dos::Registers r = dos::registers(0x0300);
  r.bx = 0;
  dos::video_call(r);
  cells[4000] = static_cast<char>(r.dx >> 8);
  cells[4001] = static_cast<char>(r.dx & 0xFF);
  dos::Registers key = dos::registers(0x0100);
  dos::keyboard_call(key);
  cells[4002] = key.zero() ? 0 : 1;
  cells[4003] = static_cast<char>(break_checking());
  return write_dump("SCREEN.DMP", cells, sizeof cells);
}
