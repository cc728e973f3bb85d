#pragma once
// SCRDUMP.COM's dump: the 80x25 cells of B800:0000 (character, attribute),
// the BIOS cursor (from 0), whether a key was waiting and whether Ctrl-Break
// checking was on.

#include <string>

#include "console/screen.h"

namespace kvl {

struct ScreenDump {
  bool valid = false;
  Cell cells[25][80];
  int cursor_row = 0;     // 1-based, as the model counts
  int cursor_column = 0;  // 1-based
  bool key_waiting = false;
  bool break_checking = false;

  const Cell& cell(int row, int column) const { return cells[row - 1][column - 1]; }
  // The characters of a row, trailing blanks removed.
  std::string text(int row) const;
  // The first row that shows `text` (as all of the row, or in a part), or 0.
  int row_of(const std::string& text, bool whole_row = false) const;
  // How many characters of `row` can't be seen (the same colour in front
  // and behind), and the first of them; empty when all of it can be read.
  std::string unreadable_cells(int row) const;
};

ScreenDump parse_screen_dump(const std::string& bytes);

// A model cell as KVL.COM puts it on the screen: a blank in black on black
// (00h) in light grey on black (07h), which looks the same and keeps what
// DOS writes there later readable.
Cell as_shown(Cell model_cell);

// Every cell that differs between the dump and the model as shown, one
// line each ("row 10 column 14: 58h 0Eh, expected 20h 07h"); empty when
// they agree. The cursor is compared as the screen shows it (column 81 in
// column 80).
std::string differences(const ScreenDump& dump, const Screen& model);
// The same for rows `first` to `last` alone, without the cursor: what DOS
// wrote below them after the run is looked at by itself.
std::string differences_in_rows(const ScreenDump& dump, const Screen& model, int first, int last);

}  // namespace kvl
