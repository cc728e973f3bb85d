/*
 * Reads the command tail in place from the PSP and lets it name a dump's output file.
 */
#include "dos_io.h"

#include "platform/dos/runtime.h"

namespace kvl::test {

std::string_view command_tail() {
  const auto length = static_cast<std::uint8_t>(dos::peek(dos::psp_segment(), 0x80));
  std::uint16_t start = 0x81;
  // The length byte leaves out the closing CR: " X.DMP" gives 6, so end is 87h and five characters
  // remain.
  std::uint16_t end = static_cast<std::uint16_t>(0x81 + length);
  while (start < end && dos::peek(dos::psp_segment(), start) == ' ') ++start;
  // The PSP is at offset 0 of the program's one segment.
  return {reinterpret_cast<const char*>(std::uintptr_t{start}),
          static_cast<std::size_t>(end - start)};
}

int write_dump(std::string_view default_name, const void* data, std::uint16_t size) {
  std::string_view name = command_tail();
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
  // Creating empties a file already there, so no old bytes follow a shorter dump.
  const int file = create_file(name.empty() ? default_name : name);
  if (file < 0) return 1;
  write_file(file, data, size);
  close_file(file);
  return 0;
}

}  // namespace kvl::test
