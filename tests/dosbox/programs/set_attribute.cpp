// SETRO.COM: gives the file its tail names the read-only attribute
// (AX=4301h); exit status 1 when DOS refuses.

#include "dos_io.h"

using namespace kvl;
using namespace kvl::test;

int main(int, char**) {
  std::string_view name = command_tail();
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
  Name dos_name(name);
  dos::Registers r = dos::registers(0x4301);
  r.cx = 0x01;
  r.dx = dos::offset_of(dos_name.text);
  dos::dos_call(r);
  return r.carry() ? 1 : 0;
}
