// MARK.COM: tells the host "now" (W to the debug console, port E9h) and
// waits for its answer, one key through INT 16h, after dropping the keys
// typed before: whatever the host does at this point (a dump of the
// screen, a disk taken out) is done before the batch goes on, and keys it
// sends afterwards reach the next command.

#include <cstdint>

#include "dos_io.h"

using namespace kvl;

int main(int, char**) {
  for (;;) {
    dos::Registers waiting = dos::registers(0x0100);
    dos::keyboard_call(waiting);
    if (waiting.zero()) break;
    dos::Registers key = dos::registers(0x0000);
    dos::keyboard_call(key);
  }
  asm volatile("outb %0, %1" : : "a"(static_cast<std::uint8_t>('W')), "Nd"(std::uint16_t{0xE9}));
  dos::Registers answer = dos::registers(0x0000);
  dos::keyboard_call(answer);
  return 0;
}
