#pragma once
// PC text colours on a terminal.

#include <cstdint>

namespace kvl {

// The ANSI colour number (0-7) of PC colour `pc` (0-15, bright ones folded).
inline int ansi_colour(int pc) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 0x07];
}

// Text whose foreground equals its background can't be seen on a PC screen;
// a terminal gets no text for it.
inline bool is_hidden(std::uint8_t attribute) { return (attribute & 0x0F) == (attribute >> 4); }

}  // namespace kvl
