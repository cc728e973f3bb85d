/*
 * Turns the bytes of a screen dump into cells, cursor and flags, and compares them with a model
 * screen. Callers count rows and columns from 1, while the cell array counts from 0. A dump of the
 * wrong size comes back without valid set, so check that before using the rest. The comparisons
 * return a report for the test to print, empty when nothing differs.
 */
#include "screen_dump.h"

#include <cstdio>

namespace kvl {

std::string ScreenDump::text(int row) const {
  std::string line;
  for (int column = 1; column <= 80; ++column)
    line += static_cast<char>(cell(row, column).character);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Rows count from 1, which leaves 0 free to say that no row matched.
int ScreenDump::row_of(const std::string& wanted, bool whole_row) const {
  for (int row = 1; row <= 25; ++row) {
    if (whole_row ? text(row) == wanted : text(row).find(wanted) != std::string::npos) return row;
  }
  return 0;
}

std::string ScreenDump::unreadable_cells(int row) const {
  int count = 0;
  std::string first;
  for (int column = 1; column <= 80; ++column) {
    const Cell shown = cell(row, column);
    // Unreadable means the same colour in front and behind. The background is three bits wide, so
    // bit 7 is masked off: 77h is unreadable, 87h (7 on 0) is not. Blanks show nothing and are
    // passed over.
    if (shown.character != ' ' && (shown.attribute & 0x0F) == (shown.attribute >> 4 & 0x07)) {
      if (count++ == 0) {
        char line[60];
        std::snprintf(line, sizeof line, "%02Xh at column %d in %02Xh", shown.character, column,
                      shown.attribute);
        first = line;
      }
    }
  }
  return count ? std::to_string(count) + " characters unreadable, the first " + first : "";
}

ScreenDump parse_screen_dump(const std::string& bytes) {
  ScreenDump dump;
  // 80 * 25 cells of two bytes make 4,000, followed by cursor row, cursor column and two flags.
  if (bytes.size() != 4004) return dump;
  for (int i = 0; i < 2000; ++i) {
    // Character and attribute alternate: cell 81 is bytes 162 and 163 and lands in [1][1], which
    // callers know as row 2, column 2.
    dump.cells[i / 80][i % 80] =
        Cell{static_cast<std::uint8_t>(bytes[2 * i]), static_cast<std::uint8_t>(bytes[2 * i + 1])};
  }
  dump.cursor_row = static_cast<unsigned char>(bytes[4000]) + 1;
  dump.cursor_column = static_cast<unsigned char>(bytes[4001]) + 1;
  dump.key_waiting = bytes[4002] != 0;
  dump.break_checking = bytes[4003] != 0;
  dump.valid = true;
  return dump;
}

// A blank with attribute 0 in the model is expected on the screen as a blank in 07h, grey on
// black.
Cell as_shown(Cell model_cell) {
  if (model_cell == Cell{' ', 0x00}) model_cell.attribute = 0x07;
  return model_cell;
}

std::string differences_in_rows(const ScreenDump& dump, const Screen& model, int first, int last) {
  // A whole screen in the wrong colour is said in a few lines.
  constexpr int kShownDifferences = 12;
  int count = 0;
  std::string report;
  char line[120];
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell shown = dump.cell(row, column);
      const Cell expected = as_shown(model.cell(row, column));
      if (shown == expected) continue;
      // Counting goes on past the limit so that the last line can give the rest: 15 differences
      // make 12 lines and "and 3 cells more".
      if (++count > kShownDifferences) continue;
      std::snprintf(line, sizeof line, "row %d column %d: %02Xh %02Xh, expected %02Xh %02Xh\n", row,
                    column, shown.character, shown.attribute, expected.character,
                    expected.attribute);
      report += line;
    }
  }
  if (count > kShownDifferences)
    report += "and " + std::to_string(count - kShownDifferences) + " cells more\n";
  return report;
}

std::string differences(const ScreenDump& dump, const Screen& model) {
  std::string report = differences_in_rows(dump, model, 1, 25);
  char line[120];
  // A model column past 80 is compared as 80, the last one on the screen.
  const int column = model.column() > 80 ? 80 : model.column();
  if (dump.cursor_row != model.row() || dump.cursor_column != column) {
    std::snprintf(line, sizeof line, "cursor at row %d column %d, expected row %d column %d\n",
                  dump.cursor_row, dump.cursor_column, model.row(), column);
    report += line;
  }
  return report;
}

}  // namespace kvl
