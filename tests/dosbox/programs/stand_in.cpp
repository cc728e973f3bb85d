// STANDIN.COM: a stand-in command interpreter. It keeps its command tail
// exactly as DOS handed it over (the length byte, the bytes, the CR) in
// TAIL.BIN, copies the crafted listing LISTING.IN into DIRS.LST, and, when
// SCREEN.IN is there, writes it to the screen and leaves the cursor on
// row 25, after "ROW 25"; all in the current directory.

#include "dos_io.h"
#include "platform/dos/runtime.h"

using namespace kvl;
using namespace kvl::test;

namespace {

char buffer[4096];

void keep_tail() {
  const std::uint8_t length = dos::peek(dos::psp_segment(), 0x80);
  const int tail = create_file("TAIL.BIN");
  if (tail < 0) return;
  // Up to the CR, and the CR itself.
  write_file(tail, reinterpret_cast<const char*>(0x80), static_cast<std::uint16_t>(length + 2));
  close_file(tail);
}

void copy_listing() {
  const int from = open_file("LISTING.IN");
  if (from < 0) return;
  const int to = create_file("DIRS.LST");
  for (std::uint16_t got; (got = read_file(from, buffer, sizeof buffer)) > 0;) {
    write_file(to, buffer, got);
  }
  close_file(to);
  close_file(from);
}

void write_screen() {
  const int from = open_file("SCREEN.IN");
  if (from < 0) return;
  for (std::uint16_t got; (got = read_file(from, buffer, sizeof buffer)) > 0;) {
    write_file(1, buffer, got);
  }
  close_file(from);
  dos::Registers r = dos::registers(0x0200);  // row 25, column 1
  r.bx = 0;
  r.dx = 24 << 8;
  dos::video_call(r);
  write_text(1, "ROW 25");
}

}  // namespace

int main(int, char**) {
  keep_tail();
  copy_listing();
  write_screen();
  return 0;
}
