// STANDIN.COM: a stand-in command interpreter. It keeps its command tail
// exactly as DOS handed it over (the length byte, the bytes, the CR) in
// TAIL.BIN, copies the crafted listing LISTING.IN into DIRS.LST, and, when
// SCREEN.IN is there, writes it to the screen and leaves the cursor on
// row 25, after "ROW 25"; all in the current directory. When MEMORY.IN is
// there, it writes MEMORY.OUT: the paragraphs of its parent's memory block
// while it runs (the parent gave the rest back) and of its own block (what
// the interpreter got), as four hexadecimal digits each, the Ctrl-Break
// checking it runs with, 1 on or 0 off, and for INT 23h and INT 24h each
// whether the vector points into the parent's segment, 1 or 0, as it would
// if the parent had not handed the system's handlers back, then for each
// whether it is the one the parent started with (kept in its PSP at 0Eh and
// 12h), 1 or 0, and for its two FCBs (PSP 5Ch, 6Ch) whether they are the
// parent's own, 1 or 0 ("1000 8A3F 1 00 11 11"). When ABORT.IN is there,
// it then opens B:\X, for a disk error whose question the system's INT 24h
// handler asks (the answer Abort ends the stand-in). When CTRLC.IN is
// there, it then types Ctrl-C (INT 16h AH=05h) and asks DOS whether a key
// waits (AH=0Bh), which checks for Ctrl-C and calls the system's INT 23h
// handler. When KEYS.IN is there, its bytes are typed as if at the keyboard
// while it runs (INT 16h AH=05h), 03h as Ctrl-C's own word, 2E03h, and 00h
// as the BIOS's keyboard handler takes Ctrl-Break, which DOSBox can't be
// made to press: the Ctrl-Break flag (0040:0071h bit 7) set and the empty
// word stored. When RESIDENT.IN is there, it ends staying resident (AH=31h)
// in a small block, which then lies between its parent's block and the rest
// of memory.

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

void hex(char* out, std::uint16_t value) {
  for (int i = 0; i < 4; ++i) out[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
}

void report_memory() {
  const int in = open_file("MEMORY.IN");
  if (in < 0) return;
  close_file(in);
  // The parent's PSP (PSP:16h); its block's size is in the memory control
  // block in the paragraph before it.
  const std::uint16_t parent = dos::peek_word(dos::psp_segment(), 0x16);
  const std::uint16_t parent_size = dos::peek_word(static_cast<std::uint16_t>(parent - 1), 3);
  const std::uint16_t own_size =
      static_cast<std::uint16_t>(dos::peek_word(dos::psp_segment(), 0x02) - dos::psp_segment());
  const std::uint8_t checking = break_checking();
  auto in_parent = [parent](std::uint8_t vector) {
    dos::Registers v = dos::registers(static_cast<std::uint16_t>(0x3500 | vector));
    dos::dos_call(v);
    return v.es == parent ? '1' : '0';
  };
  auto as_at_start = [parent](std::uint8_t vector, std::uint16_t kept) {
    dos::Registers v = dos::registers(static_cast<std::uint16_t>(0x3500 | vector));
    dos::dos_call(v);
    const bool same = v.bx == dos::peek_word(parent, kept) &&
                      v.es == dos::peek_word(parent, static_cast<std::uint16_t>(kept + 2));
    return same ? '1' : '0';
  };
  // Drive, name and extension: what DOS copies of each FCB for certain.
  auto parents_fcb = [parent](std::uint16_t at) {
    for (std::uint16_t i = 0; i < 12; ++i) {
      const auto offset = static_cast<std::uint16_t>(at + i);
      if (dos::peek(dos::psp_segment(), offset) != dos::peek(parent, offset)) return '0';
    }
    return '1';
  };
  char line[] = "0000 0000 0 00 00 00";
  hex(line, parent_size);
  hex(line + 5, own_size);
  line[10] = static_cast<char>('0' + (checking & 1));
  line[12] = in_parent(0x23);
  line[13] = in_parent(0x24);
  line[15] = as_at_start(0x23, 0x0E);
  line[16] = as_at_start(0x24, 0x12);
  line[18] = parents_fcb(0x5C);
  line[19] = parents_fcb(0x6C);
  const int out = create_file("MEMORY.OUT");
  write_file(out, line, sizeof line - 1);
  write_text(out, "\r\n");
  close_file(out);
}

void type_keys() {
  const int from = open_file("KEYS.IN");
  if (from < 0) return;
  const std::uint16_t got = read_file(from, buffer, 16);
  close_file(from);
  for (std::uint16_t i = 0; i < got; ++i) {
    const std::uint8_t key = static_cast<std::uint8_t>(buffer[i]);
    if (key == 0) dos::poke(0x40, 0x71, static_cast<std::uint8_t>(dos::peek(0x40, 0x71) | 0x80));
    dos::Registers r = dos::registers(0x0500);
    r.cx = key == 0x03 ? 0x2E03 : key;
    dos::keyboard_call(r);
  }
}

bool present(const char* name) {
  const int file = open_file(name);
  if (file < 0) return false;
  close_file(file);
  return true;
}

}  // namespace

int main(int, char**) {
  keep_tail();
  report_memory();
  copy_listing();
  if (present("ABORT.IN")) close_file(open_file("B:\\X"));
  if (present("CTRLC.IN")) {
    dos::Registers key = dos::registers(0x0500);
    key.cx = 0x2E03;
    dos::keyboard_call(key);
    dos::Registers waiting = dos::registers(0x0B00);
    dos::dos_call(waiting);
  }
  write_screen();
  type_keys();
  if (present("RESIDENT.IN")) {
    // The PSP and a little more: nothing of the program is needed after.
    dos::Registers r = dos::registers(0x3100);
    r.dx = 0x20;
    dos::dos_call(r);
  }
  return 0;
}
