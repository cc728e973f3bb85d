// LAUNCH.COM [/M:hex] [/E:FILE] PROGRAM [TAIL]: starts PROGRAM with TAIL
// (EXEC, AX=4B00h, the environment copied) and ends with its exit code, or
// with 255 when it could not be started (the DOS error on standard output).
// /M: only that many paragraphs (hexadecimal) are left free for the program:
// the rest of memory is held in a block of this program's own while it
// runs. DOS copies the environment into the same room first. /E: FILE is
// created and made the program's standard error (handle 2), which
// COMMAND.COM can't redirect.

#include "dos_io.h"
#include "platform/dos/runtime.h"

using namespace kvl;
using namespace kvl::test;

namespace {

// The word after the option, up to a blank; the view moves past it.
std::string_view next_word(std::string_view& tail) {
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  std::size_t end = 0;
  while (end < tail.size() && tail[end] != ' ' && tail[end] != '\r') ++end;
  const std::string_view word = tail.substr(0, end);
  tail.remove_prefix(end);
  return word;
}

std::uint16_t hex_value(std::string_view digits) {
  std::uint16_t value = 0;
  for (char c : digits) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

void write_hex(std::uint16_t value) {
  char digits[4];
  for (int i = 0; i < 4; ++i) digits[i] = "0123456789ABCDEF"[(value >> (12 - 4 * i)) & 0xF];
  write_file(1, digits, 4);
}

// All memory but `paragraphs` held in a new block: the largest block DOS
// offers (AH=48h, BX=FFFFh fails with its size) less the room left.
void hold_memory_but(std::uint16_t paragraphs) {
  dos::Registers ask = dos::registers(0x4800);
  ask.bx = 0xFFFF;
  dos::dos_call(ask);
  if (ask.bx <= paragraphs) return;
  dos::Registers hold = dos::registers(0x4800);
  hold.bx = static_cast<std::uint16_t>(ask.bx - paragraphs - 1);  // its header too
  dos::dos_call(hold);
}

// FILE as handle 2 (AH=46h, the new handle forced onto 2).
bool standard_error_to(std::string_view name) {
  const int file = create_file(name);
  if (file < 0) return false;
  dos::Registers r = dos::registers(0x4600);
  r.bx = static_cast<std::uint16_t>(file);
  r.cx = 2;
  dos::dos_call(r);
  close_file(file);
  return !r.carry();
}

std::uint8_t child_tail[128];

}  // namespace

int main(int, char**) {
  std::string_view tail = command_tail();
  std::string_view word = next_word(tail);
  std::uint16_t room = 0;
  bool hold = false;
  std::string_view error_file;
  while (word.size() > 3 && word[0] == '/' && word[2] == ':') {
    if ((word[1] | 0x20) == 'm') {
      hold = true;
      room = hex_value(word.substr(3));
    } else if ((word[1] | 0x20) == 'e') {
      error_file = word.substr(3);
    }
    word = next_word(tail);
  }
  const Name program(word);
  while (!tail.empty() && tail.back() == '\r') tail.remove_suffix(1);
  child_tail[0] = static_cast<std::uint8_t>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) child_tail[1 + i] = tail[i];
  child_tail[1 + tail.size()] = '\r';

  if (!error_file.empty() && !standard_error_to(error_file)) {
    write_text(1, "LAUNCH: can't make standard error\r\n");
    return 255;
  }
  // A .COM owns all memory: its own segment is all it keeps.
  dos::Registers shrink = dos::registers(0x4A00);
  shrink.es = dos::psp_segment();
  shrink.bx = 0x1000;
  dos::dos_call(shrink);
  if (hold) hold_memory_but(room);

  dos::ExecParameters parameters{};
  parameters.environment = 0;  // a copy of this program's
  parameters.tail_offset = dos::offset_of(child_tail);
  parameters.tail_segment = dos::own_segment();
  parameters.fcb1_offset = 0x5C;
  parameters.fcb1_segment = dos::psp_segment();
  parameters.fcb2_offset = 0x6C;
  parameters.fcb2_segment = dos::psp_segment();
  dos::Registers exec = dos::registers(0x4B00);
  exec.dx = dos::offset_of(program.text);
  exec.bx = dos::offset_of(&parameters);
  dos::dos_call(exec);
  if (exec.carry()) {
    write_text(1, "LAUNCH: EXEC failed, DOS error ");
    write_hex(exec.ax);
    write_text(1, "\r\n");
    return 255;
  }
  dos::Registers ended = dos::registers(0x4D00);
  dos::dos_call(ended);
  return ended.ax & 0xFF;
}
