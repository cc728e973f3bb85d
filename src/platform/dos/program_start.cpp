#include "platform/dos/program_start.h"

#include <array>
#include <cstdint>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/machine_state.h"
#include "platform/dos/runtime.h"

namespace kvl::dos {

namespace {

// The program's one segment: 64 KiB, in paragraphs.
constexpr std::uint16_t kOwnParagraphs = 0x1000;

// AH=4Ah on the program's block; the carry and BX (the largest block
// offered) come back.
Registers resize_block(std::uint16_t paragraphs) {
  Registers r = registers(0x4A00);
  r.es = psp_segment();
  r.bx = paragraphs;
  dos_call(r);
  return r;
}

// The size of the block DOS gave the program, from the PSP's top segment.
std::uint16_t block_paragraphs() {
  return static_cast<std::uint16_t>(peek_word(psp_segment(), 0x02) - psp_segment());
}

}  // namespace

std::uint8_t start_program(const std::string& program, std::string_view tail) {
  std::array<char, 130> name{};
  const std::size_t name_size = program.size() < name.size() - 1 ? program.size() : name.size() - 1;
  for (std::size_t i = 0; i < name_size; ++i) name[i] = program[i];

  // The length byte, the tail, the CR: a CR past the room would fall
  // outside the child's PSP tail, which the child then reads without one.
  if (tail.size() + 1 > kCommandTailRoom)
    raise_failure(FailureKind::CommandTooLong, RaisePosition::SpawnTailTooLong);
  std::array<std::uint8_t, 1 + kCommandTailRoom> command_tail{};
  command_tail[0] = static_cast<std::uint8_t>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    command_tail[1 + i] = static_cast<std::uint8_t>(tail[i]);
  command_tail[1 + tail.size()] = '\r';

  const std::uint16_t psp = psp_segment();
  ExecParameters parameters{};
  parameters.environment = peek_word(psp, 0x2C);
  parameters.tail_offset = offset_of(command_tail.data());
  parameters.tail_segment = own_segment();
  parameters.fcb1_offset = 0x5C;
  parameters.fcb1_segment = psp;
  parameters.fcb2_offset = 0x6C;
  parameters.fcb2_segment = psp;

  // A .COM owns all memory: EXEC would find none without the shrink.
  const std::uint16_t given = block_paragraphs();
  resize_block(given < kOwnParagraphs ? given : kOwnParagraphs);
  hand_machine_to_child();
  Registers exec = registers(0x4B00);
  exec.dx = offset_of(name.data());
  exec.bx = offset_of(&parameters);
  forget_disk_error();
  dos_call(exec);
  take_machine_back();

  // All of it back, else the largest block offered; one smaller than the
  // program's own segment means DOS's memory chain is damaged.
  Registers back = resize_block(given);
  if (back.carry() && back.bx >= kOwnParagraphs) back = resize_block(back.bx);
  if (back.carry()) raise_failure(FailureKind::NotEnoughMemory, RaisePosition::SpawnMemoryBack);

  if (exec.carry()) {
    const RaisePosition position = exec.ax == 0x08   ? RaisePosition::SpawnNoMemory
                                   : exec.ax == 0x02 ? RaisePosition::SpawnNotFound
                                   : exec.ax == 0x03 ? RaisePosition::SpawnNotFound
                                                     : RaisePosition::SpawnFailed;
    raise_dos_error(exec.ax, position);
  }
  // How it ended (AH=4Dh): AH is the termination type, AL its exit code.
  Registers ended = registers(0x4D00);
  dos_call(ended);
  return static_cast<std::uint8_t>(ended.ax >> 8);
}

}  // namespace kvl::dos
