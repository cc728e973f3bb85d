#pragma once
// What the test programs share: files through DOS handles, in a few lines.

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_api.h"

namespace kvl::test {

// A NUL-closed name in the program's segment.
struct Name {
  explicit Name(std::string_view name) {
    std::size_t i = 0;
    for (; i < name.size() && i < sizeof text - 1; ++i) text[i] = name[i];
    text[i] = '\0';
  }
  char text[80];
};

// A handle, or -1.
inline int open_file(std::string_view name) {
  Name dos_name(name);
  dos::Registers r = dos::registers(0x3D00);
  r.dx = dos::offset_of(dos_name.text);
  dos::dos_call(r);
  return r.carry() ? -1 : r.ax;
}

inline int create_file(std::string_view name) {
  Name dos_name(name);
  dos::Registers r = dos::registers(0x3C00);
  r.dx = dos::offset_of(dos_name.text);
  dos::dos_call(r);
  return r.carry() ? -1 : r.ax;
}

inline std::uint16_t read_file(int handle, void* data, std::uint16_t size) {
  dos::Registers r = dos::registers(0x3F00);
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = size;
  r.dx = dos::offset_of(data);
  dos::dos_call(r);
  return r.carry() ? 0 : r.ax;
}

inline void write_file(int handle, const void* data, std::uint16_t size) {
  dos::Registers r = dos::registers(0x4000);
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = size;
  r.dx = dos::offset_of(data);
  dos::dos_call(r);
}

inline void write_text(int handle, std::string_view text) {
  write_file(handle, text.data(), static_cast<std::uint16_t>(text.size()));
}

inline void close_file(int handle) {
  dos::Registers r = dos::registers(0x3E00);
  r.bx = static_cast<std::uint16_t>(handle);
  dos::dos_call(r);
}

// The Ctrl-Break checking (INT 21h AX=3300h): 1 on, 0 off.
inline std::uint8_t break_checking() {
  dos::Registers r = dos::registers(0x3300);
  dos::dos_call(r);
  return static_cast<std::uint8_t>(r.dx & 0xFF);
}

// The command tail after its leading blanks.
std::string_view command_tail();

// Writes `size` bytes to the file the command tail names (`default_name`
// when it names none); exit status 0, or 1 when the file can't be made.
int write_dump(std::string_view default_name, const void* data, std::uint16_t size);

}  // namespace kvl::test
