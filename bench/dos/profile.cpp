// PROFILE.COM NAME: runs the program named on the first line of NAME.IN
// with the command tail on its second line, and writes to NAME.OUT where
// the time went while it ran: the timer's samples (about 10,000 a second
// of emulated time) by the segment the CPU was in, the profiled program's
// samples by 8-byte block of its offsets, and the DOS calls by function,
// with the bytes asked of reads and writes. The profiled program is the
// one that makes the first DOS call; its children (the interpreter) count
// as "other".

#include <array>
#include <string>

#include "dos_io.h"
#include "platform/dos/runtime.h"

extern "C" {
extern volatile std::uint32_t kvl_profile_old_tick, kvl_profile_old_dos;
extern volatile std::uint32_t kvl_profile_samples, kvl_profile_in_child, kvl_profile_in_own,
    kvl_profile_in_bios, kvl_profile_in_other;
extern volatile std::uint16_t kvl_profile_divisor, kvl_profile_clock, kvl_profile_child;
extern volatile std::uint16_t kvl_profile_blocks[8192];
extern volatile std::uint32_t kvl_profile_calls[512];
extern volatile std::uint32_t kvl_profile_bytes[512];
void kvl_profile_tick();
void kvl_profile_dos();
}

using namespace kvl;
using namespace kvl::test;

namespace {

// 1,193,182 Hz / 119: a sample every 99.73 microseconds.
constexpr std::uint16_t kDivisor = 119;

void out_byte(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void set_timer_divisor(std::uint16_t divisor) {
  asm volatile("cli");
  out_byte(0x43, 0x36);  // channel 0, low then high byte, mode 3
  out_byte(0x40, static_cast<std::uint8_t>(divisor & 0xFF));
  out_byte(0x40, static_cast<std::uint8_t>(divisor >> 8));
  asm volatile("sti");
}

std::uint32_t vector(std::uint8_t number) {
  dos::Registers r = dos::registers(static_cast<std::uint16_t>(0x3500 | number));
  dos::dos_call(r);
  return (std::uint32_t{r.es} << 16) | r.bx;
}

void set_vector(std::uint8_t number, std::uint32_t far_address) {
  dos::Registers r = dos::registers(static_cast<std::uint16_t>(0x2500 | number));
  r.ds = static_cast<std::uint16_t>(far_address >> 16);
  r.dx = static_cast<std::uint16_t>(far_address & 0xFFFF);
  dos::dos_call(r);
}

std::uint32_t own(void (*handler)()) {
  return (std::uint32_t{dos::own_segment()} << 16) |
         static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler));
}

// EXEC of `program` with `tail`; the DOS error, or 0.
std::uint16_t run(const std::string& program, const std::string& tail) {
  std::array<char, 130> name{};
  for (std::size_t i = 0; i < program.size() && i < name.size() - 1; ++i) name[i] = program[i];
  std::array<std::uint8_t, 129> command_tail{};
  const std::size_t size = tail.size() < 127 ? tail.size() : 127;
  command_tail[0] = static_cast<std::uint8_t>(size);
  for (std::size_t i = 0; i < size; ++i) command_tail[1 + i] = static_cast<std::uint8_t>(tail[i]);
  command_tail[1 + size] = '\r';
  const std::uint16_t psp = dos::psp_segment();
  dos::ExecParameters parameters{};
  parameters.environment = dos::peek_word(psp, 0x2C);
  parameters.tail_offset = dos::offset_of(command_tail.data());
  parameters.tail_segment = dos::own_segment();
  parameters.fcb1_offset = 0x5C;
  parameters.fcb1_segment = psp;
  parameters.fcb2_offset = 0x6C;
  parameters.fcb2_segment = psp;

  dos::Registers shrink = dos::registers(0x4A00);  // the rest of memory for the program
  shrink.es = psp;
  shrink.bx = 0x1000;
  dos::dos_call(shrink);
  dos::Registers exec = dos::registers(0x4B00);
  exec.dx = dos::offset_of(name.data());
  exec.bx = dos::offset_of(&parameters);
  dos::dos_call(exec);
  return exec.carry() ? exec.ax : 0;
}

std::string hex(std::uint32_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789ABCDEF"[value & 15];
  return text;
}

// The first two lines of `file`: the program, the tail.
bool read_request(const std::string& file, std::string& program, std::string& tail) {
  const int handle = open_file(file);
  if (handle < 0) return false;
  static char text[512];
  const std::uint16_t got = read_file(handle, text, sizeof text - 1);
  close_file(handle);
  std::string* into = &program;
  for (std::uint16_t i = 0; i < got; ++i) {
    if (text[i] == '\n') {
      if (into == &tail) break;
      into = &tail;
    } else if (text[i] != '\r') {
      *into += text[i];
    }
  }
  return !program.empty();
}

}  // namespace

int main(int, char**) {
  std::string base(command_tail());
  while (!base.empty() && (base.back() == '\r' || base.back() == ' ')) base.pop_back();
  std::string program, tail;
  if (!read_request(base + ".IN", program, tail)) {
    write_text(1, "PROFILE: no request in NAME.IN\r\n");
    return 1;
  }

  kvl_profile_old_tick = vector(0x08);
  kvl_profile_old_dos = vector(0x21);
  kvl_profile_divisor = kDivisor;
  set_vector(0x21, own(kvl_profile_dos));
  set_vector(0x08, own(kvl_profile_tick));
  set_timer_divisor(kDivisor);
  const std::uint16_t error = run(program, tail);
  set_timer_divisor(0);
  set_vector(0x08, kvl_profile_old_tick);
  set_vector(0x21, kvl_profile_old_dos);

  const int out = create_file(base + ".OUT");
  if (out < 0) return 1;
  auto line = [&](const std::string& text) { write_text(out, text + "\r\n"); };
  line("exec_error " + std::to_string(error));
  line("sample_ns 99733");
  line("samples " + std::to_string(kvl_profile_samples));
  line("in_program " + std::to_string(kvl_profile_in_child));
  line("in_profiler " + std::to_string(kvl_profile_in_own));
  line("in_bios " + std::to_string(kvl_profile_in_bios));
  line("in_other " + std::to_string(kvl_profile_in_other));
  for (int who = 0; who < 2; ++who) {
    for (int function = 0; function < 256; ++function) {
      const std::uint32_t calls = kvl_profile_calls[who * 256 + function];
      if (calls == 0) continue;
      line(std::string(who == 0 ? "call program " : "call other ") + hex(function, 2) + " " +
           std::to_string(calls) + " " + std::to_string(kvl_profile_bytes[who * 256 + function]));
    }
  }
  for (int block = 0; block < 8192; ++block) {
    if (kvl_profile_blocks[block] != 0) {
      line("block " + hex(static_cast<std::uint32_t>(block) * 8, 4) + " " +
           std::to_string(kvl_profile_blocks[block]));
    }
  }
  close_file(out);
  return 0;
}
