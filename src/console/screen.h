#pragma once
// The 80x25 screen model: cells, cursor and the current colour pair.

#include <array>
#include <cstdint>
#include <string_view>

namespace kvl {

struct Cell {
  std::uint8_t character = ' ';   // code page 437
  std::uint8_t attribute = 0x07;  // background * 16 + foreground

  bool operator==(const Cell&) const = default;
};

// Told of every cell a print writes and of every scroll, in order, so that
// a display can mirror exactly what the model did.
class ScreenObserver {
 public:
  virtual void cell_written(int row, int column, Cell cell) = 0;
  // Rows 1 to 24 moved up one row; row 24 is blank in `fill_attribute`.
  virtual void scrolled(std::uint8_t fill_attribute) = 0;

 protected:
  ~ScreenObserver() = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 24;  // printing and scrolling: rows 1 to 24

  void clear();
  // Out-of-range numbers keep only their low bits, as the attribute byte does.
  void set_colour(int foreground, int background);
  // Clamped to rows 1 to 25 and columns 1 to 80.
  void place_cursor(int row, int column);
  // Fit rule, wrapping at column 80, then a line end. Returns how many times
  // the text area scrolled.
  int print_line(std::string_view text, ScreenObserver* observer = nullptr);
  // The text at the cursor, wrapping at column 80, without the fit rule and
  // without a line end. Returns how many times the text area scrolled.
  int write(std::string_view text, ScreenObserver* observer = nullptr);
  // Returns whether the text area scrolled.
  bool line_end(ScreenObserver* observer = nullptr);

  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }  // 81 right after a text ended in column 80
  std::uint8_t attribute() const { return attribute_; }

 private:
  void scroll();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace kvl
