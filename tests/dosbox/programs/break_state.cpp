// BREAK.COM ON|OFF: sets DOS's Ctrl-Break checking (AX=3301h), which
// DOSBox's shell has no command for.

#include "dos_io.h"

using namespace kvl;
using namespace kvl::test;

int main(int, char**) {
  const std::string_view tail = command_tail();
  dos::Registers r = dos::registers(0x3301);
  r.dx = tail.substr(0, 2) == "ON" ? 1 : 0;
  dos::dos_call(r);
  return 0;
}
