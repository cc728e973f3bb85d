// VECDUMP.COM: writes the interrupt vector table, 0000:0000 to 0000:03FF
// (256 vectors of offset and segment), and the Ctrl-Break checking (1 on,
// 0 off), to the file its tail names (VECTORS.DMP when none): a run must
// leave every vector and the checking as it found them.

#include "dos_io.h"

using namespace kvl;
using namespace kvl::test;

namespace {
char table[1025];
}

int main(int, char**) {
  for (std::uint16_t i = 0; i < 1024; ++i) table[i] = static_cast<char>(dos::peek(0, i));
  table[1024] = static_cast<char>(break_checking());
  return write_dump("VECTORS.DMP", table, sizeof table);
}
