#pragma once
// What a terminal showed when a program ended: every cell with its colours,
// the cursor, and the terminal state the program left behind. Colours are PC
// palette numbers (0 black ... 7 light grey, 8 to 15 the bright ones).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace kvl {

inline constexpr int kDefaultColour = -1;  // the terminal's own default (after a reset)
inline constexpr int kOtherColour = -2;    // an RGB colour or a palette index above 15
inline constexpr int kAnyColour = -3;      // in an expected screen: not checked

void append_utf8(std::string& out, char32_t c);

// PC palette number of ANSI colour `index` (0 to 15).
int pc_colour_of_ansi(int index);

struct TerminalCell {
  char32_t character = U' ';
  int foreground = kDefaultColour;
  int background = kDefaultColour;
};

struct ScreenShot {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Rows and columns count from 1.
  TerminalCell& cell(int row, int column) { return cells[row - 1][column - 1]; }
  const TerminalCell& cell(int row, int column) const { return cells[row - 1][column - 1]; }
  std::string row_text(int row) const;  // UTF-8, all 80 columns

  // Rows of characters, then rows of foreground and background digits, then
  // the cursor: for a reader of a failed test.
  std::string dump() const;

  std::array<std::array<TerminalCell, kColumns>, kRows> cells{};
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;
  bool alternate_screen_used = false;
  bool attributes_reset = true;     // the pen at default colours, no bold, reverse ...
  bool scroll_region_reset = true;  // a line feed on row 25 scrolls the whole screen
};

// Builds the screen a test expects: every cell blank in one colour pair,
// then texts written over it.
class ExpectedScreen {
 public:
  ExpectedScreen(int foreground, int background);

  // `utf8` from (row, column) in that pair, going on at column 1 of the next
  // row after column 80, as printing does.
  ExpectedScreen& text(int row, int column, std::string_view utf8, int foreground, int background);
  // The whole row blank in that pair.
  ExpectedScreen& blank_row(int row, int foreground, int background);
  ExpectedScreen& cursor(int row, int column);
  // Characters only from here on: for a terminal without colours.
  ExpectedScreen& colours_unchecked();

  const ScreenShot& shot() const { return shot_; }

 private:
  ScreenShot shot_;
};

// Cells (character, and colours where the expectation gives them) and the
// cursor position; on a mismatch both screens and the differing cells.
::testing::AssertionResult ScreensMatch(const ScreenShot& actual, const ExpectedScreen& expected);

}  // namespace kvl
