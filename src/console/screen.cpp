#include "console/screen.h"

#include <algorithm>

namespace kvl {

void Screen::clear() {
  for (auto& row : cells_) row.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
}

void Screen::set_colour(int foreground, int background) {
  attribute_ = static_cast<std::uint8_t>((background & 0x07) * 16 + (foreground & 0x0F));
}

void Screen::place_cursor(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

int Screen::print_line(std::string_view text, ScreenObserver* observer) {
  int scrolls = 0;
  // Fit rule: a text longer than the room left starts on a new row, unless
  // it already starts at column 1 (then it wraps instead).
  const int room = kColumns - (column_ - 1);
  if (static_cast<int>(text.size()) > room && column_ != 1) scrolls += line_end(observer);
  scrolls += write(text, observer);
  scrolls += line_end(observer);
  return scrolls;
}

int Screen::write(std::string_view text, ScreenObserver* observer) {
  int scrolls = 0;
  for (char c : text) {
    if (column_ > kColumns) scrolls += line_end(observer);
    Cell& cell = cells_[row_ - 1][column_ - 1];
    cell = Cell{static_cast<std::uint8_t>(c), attribute_};
    if (observer) observer->cell_written(row_, column_, cell);
    ++column_;
  }
  return scrolls;
}

bool Screen::line_end(ScreenObserver* observer) {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return false;
  }
  // From row 24, and from row 25 where a child may leave the cursor.
  scroll();
  row_ = kTextRows;
  if (observer) observer->scrolled(attribute_);
  return true;
}

void Screen::scroll() {
  std::copy(cells_.begin() + 1, cells_.begin() + kTextRows, cells_.begin());
  cells_[kTextRows - 1].fill(Cell{' ', attribute_});
}

}  // namespace kvl
