#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl {
namespace {

std::string row_text(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    text.push_back(static_cast<char>(screen.cell(row, column).character));
  }
  return text;
}

// Cells written get the text's characters in order; each is a different
// letter so that a cell in the wrong place shows.
std::string letters(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

struct FitCase {
  int column;  // where the cursor stands on row 5
  int length;
  int first_row, first_column;  // where the first character lands
  int last_row, last_column;
  int end_row;  // the cursor afterwards, always in column 1
};

TEST(ScreenTest, FitRuleAndWrapping) {
  const std::vector<FitCase> cases = {
      {1, 0, 0, 0, 0, 0, 6},    // empty text: the line end only
      {1, 80, 5, 1, 5, 80, 6},  // ends in column 80: no blank row after
      {1, 81, 5, 1, 6, 1, 7},   // starts at column 1: wraps, no line end first
      {1, 160, 5, 1, 6, 80, 7},  {14, 67, 5, 14, 5, 80, 6},  // fits the room exactly
      {14, 68, 6, 1, 6, 68, 7},                              // one too long: a line end first
      {14, 150, 6, 1, 7, 70, 8},                             // too long, and then wraps
      {80, 1, 5, 80, 5, 80, 6},  {80, 2, 6, 1, 6, 2, 7},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + ", length " + std::to_string(c.length));
    Screen screen;
    screen.clear();
    screen.place_cursor(5, c.column);
    const std::string text = letters(c.length);
    EXPECT_EQ(screen.print_line(text), 0);
    if (c.length > 0) {
      EXPECT_EQ(screen.cell(c.first_row, c.first_column).character, 'A');
      EXPECT_EQ(screen.cell(c.last_row, c.last_column).character, text.back());
    }
    EXPECT_EQ(screen.row(), c.end_row);
    EXPECT_EQ(screen.column(), 1);
    // Nothing lands after the last character.
    if (c.length > 0 && c.last_column < 80) {
      EXPECT_EQ(screen.cell(c.last_row, c.last_column + 1).character, ' ');
    }
    if (c.first_row == 6 && c.column > 1) {
      EXPECT_EQ(row_text(screen, 5), std::string(80, ' '));
    }
  }
}

TEST(ScreenTest, ColumnEightyOneHoldsUntilTheNextCharacterOrLineEnd) {
  Screen screen;
  screen.clear();
  screen.place_cursor(3, 1);
  screen.write(std::string(80, 'x'));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 81);

  // A further character wraps to column 1 of the next row.
  Screen wrapped = screen;
  wrapped.write("y");
  EXPECT_EQ(wrapped.cell(4, 1).character, 'y');
  EXPECT_EQ(wrapped.row(), 4);
  EXPECT_EQ(wrapped.column(), 2);

  // A line end goes to the next row without a blank one.
  Screen ended = screen;
  ended.print_line("");
  EXPECT_EQ(ended.row(), 4);
  EXPECT_EQ(ended.column(), 1);

  // No room at column 81: a text starts on the next row.
  Screen printed = screen;
  printed.print_line("ab");
  EXPECT_EQ(printed.cell(4, 1).character, 'a');
  EXPECT_EQ(printed.cell(4, 2).character, 'b');
  EXPECT_EQ(printed.row(), 5);
}

TEST(ScreenTest, ClearFillsAllRowsInTheCurrentPairAndHomesTheCursor) {
  Screen screen;
  screen.print_line("text");
  screen.place_cursor(25, 80);
  screen.set_colour(14, 1);
  screen.clear();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenTest, AttributeIsBackgroundTimesSixteenPlusForeground) {
  Screen screen;
  EXPECT_EQ(screen.attribute(), 0x07);  // at start
  screen.set_colour(10, 0);
  EXPECT_EQ(screen.attribute(), 0x0A);
  screen.set_colour(15, 7);
  EXPECT_EQ(screen.attribute(), 0x7F);
  screen.print_line("z");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'z', 0x7F}));
}

TEST(ScreenTest, PlacingTheCursorStaysOnTheScreen) {
  Screen screen;
  screen.place_cursor(10, 14);
  EXPECT_EQ(screen.row(), 10);
  EXPECT_EQ(screen.column(), 14);
  screen.place_cursor(30, 81);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 80);
  screen.place_cursor(0, 0);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenTest, LineEndOnRow24ScrollsRowsOneTo24AndFillsTheNewRowInTheCurrentPair) {
  Screen screen;
  screen.clear();
  screen.place_cursor(25, 1);
  screen.write("bottom");  // a child may leave text on row 25
  screen.place_cursor(1, 1);
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(screen.print_line("row " + std::to_string(i)), 0);
  EXPECT_EQ(screen.row(), 24);
  screen.set_colour(14, 1);
  EXPECT_EQ(screen.print_line("row 24"), 1);

  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(row_text(screen, 1).substr(0, 6), "row 2 ");
  EXPECT_EQ(row_text(screen, 23).substr(0, 6), "row 24");
  EXPECT_EQ(screen.cell(23, 1).attribute, 0x1E);
  EXPECT_EQ(screen.cell(22, 1).attribute, 0x07);
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(screen.cell(24, column), (Cell{' ', 0x1E}));
  }
  EXPECT_EQ(row_text(screen, 25).substr(0, 7), "bottom ");
}

TEST(ScreenTest, LineEndOnRow25ScrollsTheTextAreaAndLeavesRow25) {
  Screen screen;
  screen.clear();
  screen.print_line("top");
  screen.print_line("second");
  screen.place_cursor(25, 1);
  EXPECT_EQ(screen.print_line("on 25"), 1);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(row_text(screen, 1).substr(0, 7), "second ");
  EXPECT_EQ(row_text(screen, 25).substr(0, 6), "on 25 ");
  EXPECT_EQ(row_text(screen, 24), std::string(80, ' '));
}

TEST(ScreenTest, WrappingAtTheBottomScrollsOncePerRow) {
  Screen screen;
  screen.clear();
  screen.place_cursor(24, 1);
  EXPECT_EQ(screen.print_line(letters(200)), 3);  // two wraps and the line end
  EXPECT_EQ(row_text(screen, 21), letters(80));
  EXPECT_EQ(row_text(screen, 22), letters(160).substr(80));
  EXPECT_EQ(row_text(screen, 23).substr(0, 41), letters(200).substr(160) + " ");
  EXPECT_EQ(screen.row(), 24);
}

}  // namespace
}  // namespace kvl
