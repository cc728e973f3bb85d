#pragma once
// The screens kvl shows, as a terminal shows them: the cells and colours
// that the terminal tests expect, for the POSIX terminal back end and the
// Windows console under wine alike.

#include <string>

#include "terminal/screen_shot.h"

namespace kvl {

inline constexpr int kBlack = 0, kBlue = 1, kGrey = 7, kLightGreen = 10, kYellow = 14;

inline std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

inline const std::string kBoxTop = "┌" + repeat("─", 78) + "┐";
inline const std::string kBoxMiddle =
    "│" + std::string(16, ' ') + "KVL 1.2" + std::string(55, ' ') + "│";
inline const std::string kBoxBottom = "└" + repeat("─", 78) + "┘";
inline const char* const kProgress[] = {
    "Now Processing ARJ Archives.", "Now Processing LHA Archives.", "Now Processing ZIP Archives.",
    "Now Processing GIF Files.",    "Now Processing TXT Files.",
};
inline constexpr char kCompletion[] = "Done processing, file saved as --> DIRS.KVL";

// Every cell not written in `rest`; the box on rows 1 to 3.
inline ExpectedScreen banner_screen(int rest_foreground, int rest_background) {
  ExpectedScreen screen(rest_foreground, rest_background);
  screen.text(1, 1, kBoxTop, kYellow, kBlue)
      .text(2, 1, kBoxMiddle, kYellow, kBlue)
      .text(3, 1, kBoxBottom, kYellow, kBlue);
  return screen;
}

// The usage and failure screens down to the error prefix on row 10.
inline ExpectedScreen error_screen(int rest_foreground, int rest_background,
                                   const std::string& prefix) {
  ExpectedScreen screen = banner_screen(rest_foreground, rest_background);
  screen.text(5, 1, "Syntax:  KVL [drive/path]", kGrey, kBlack)
      .text(7, 1, "        Eg:  KVL C:\\PCB\\PCBUTIL", kGrey, kBlack)
      .text(10, 1, prefix, kLightGreen, kBlack);
  return screen;
}

inline ExpectedScreen working_screen(int first_row) {
  ExpectedScreen screen = banner_screen(kBlack, kBlack);
  for (int i = 0; i < 5; ++i) screen.text(first_row + i, 1, kProgress[i], kGrey, kBlack);
  screen.text(first_row + 5, 1, kCompletion, kGrey, kBlack).cursor(first_row + 6, 1);
  return screen;
}

}  // namespace kvl
