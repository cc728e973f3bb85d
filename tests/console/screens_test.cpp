/*
 * Draws whole screens into a Console that runs on a fake system, then compares the characters and
 * attributes of its cells with the expected layout. The fixture leaves the console in black on
 * black, so a screen's own clear fills with 0x00 and any cell that text did not reach keeps that
 * value. The banner, usage and failure screens end in 7 on 0, which changes what the next clear
 * fills with; tests that draw in a loop therefore restore the invisible state after each pass.
 */
#include "console/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_system.h"

namespace kvl {
namespace {

// Both column bounds are 1-based and inclusive: the defaults give the whole row, and 14 to 52
// gives 39 characters.
std::string row_text(const Screen& screen, int row, int from = 1, int to = 80) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    text.push_back(static_cast<char>(screen.cell(row, column).character));
  }
  return text;
}

// Every cell of the row from `from` to `to` has `attribute`.
::testing::AssertionResult row_in(const Screen& screen, int row, int from, int to,
                                  std::uint8_t attribute) {
  for (int column = from; column <= to; ++column) {
    if (screen.cell(row, column).attribute != attribute) {
      // The attributes are cast to int because a std::uint8_t would be streamed as a character;
      // they appear in decimal, 0x1E as 30.
      return ::testing::AssertionFailure()
             << "row " << row << " column " << column << " has attribute "
             << int(screen.cell(row, column).attribute) << ", not " << int(attribute);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult blank_rows(const Screen& screen, const std::vector<int>& rows,
                                      std::uint8_t attribute) {
  for (int row : rows) {
    if (row_text(screen, row) != std::string(80, ' ')) {
      return ::testing::AssertionFailure()
             << "row " << row << " holds \"" << row_text(screen, row) << "\"";
    }
    // Blank characters are not enough: a wrong attribute fails too, with row_in's message naming
    // the column.
    if (auto in = row_in(screen, row, 1, 80, attribute); !in) return in;
  }
  return ::testing::AssertionSuccess();
}

const std::string kTop = "\xDA" + std::string(78, '\xC4') + "\xBF";
const std::string kMiddle =
    "\xB3" + std::string(16, ' ') + "KVL 1.2" + std::string(55, ' ') + "\xB3";
const std::string kBottom = "\xC0" + std::string(78, '\xC4') + "\xD9";

// The console as the run has it when a screen is drawn: first clear in
// 7 on 0, then the invisible state.
class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() : console(system, nullptr) {
    console.clear();
    enter_invisible_state(console);
  }
  const Screen& screen() { return console.screen(); }

  // Declared before console because members are constructed in declaration order and console's
  // constructor is given system.
  FakeSystem system;
  Console console;
};

TEST_F(ScreensTest, BannerScreen) {
  show_banner_screen(console);
  EXPECT_EQ(row_text(screen(), 1), kTop);
  EXPECT_EQ(row_text(screen(), 2), kMiddle);
  EXPECT_EQ(row_text(screen(), 3), kBottom);
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(row_in(screen(), row, 1, 80, 0x1E));
  // The clear ran under 0 on 0; the empty line writes no cell.
  std::vector<int> rest;
  for (int row = 4; row <= 25; ++row) rest.push_back(row);
  EXPECT_TRUE(blank_rows(screen(), rest, 0x00));
  EXPECT_EQ(screen().row(), 5);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().attribute(), 0x07);
}

TEST_F(ScreensTest, UsageScreens) {
  struct Case {
    std::string_view error_line;
    int last_column;
  };
  for (const Case& c : {Case{kEmptyPathError, 52}, Case{kTrailingBackslashError, 60}}) {
    SCOPED_TRACE(std::string(c.error_line));
    show_usage_screen(console, c.error_line);
    const Screen& s = screen();
    EXPECT_EQ(row_text(s, 1), kTop);
    EXPECT_EQ(row_text(s, 5, 1, 26), "Syntax:  KVL [drive/path] ");
    EXPECT_TRUE(row_in(s, 5, 1, 25, 0x07));
    EXPECT_TRUE(row_in(s, 5, 26, 80, 0x00));
    EXPECT_EQ(row_text(s, 7, 1, 32), "        Eg:  KVL C:\\PCB\\PCBUTIL ");
    EXPECT_TRUE(row_in(s, 7, 1, 31, 0x07));
    EXPECT_TRUE(row_in(s, 7, 32, 80, 0x00));

    EXPECT_EQ(row_text(s, 10, 1, 13), "KVL Error -->");
    EXPECT_TRUE(row_in(s, 10, 1, 13, 0x0A));
    EXPECT_EQ(row_text(s, 10, 14, c.last_column), c.error_line);
    EXPECT_TRUE(row_in(s, 10, 14, c.last_column, 0x0E));
    EXPECT_EQ(row_text(s, 10, c.last_column + 1, 80), std::string(80 - c.last_column, ' '));
    EXPECT_TRUE(row_in(s, 10, c.last_column + 1, 80, 0x00));

    EXPECT_TRUE(blank_rows(s, {4, 6, 8, 9, 11, 12, 24, 25}, 0x00));
    EXPECT_EQ(s.row(), 11);
    EXPECT_EQ(s.column(), 1);
    EXPECT_EQ(s.attribute(), 0x07);
    // The screen leaves 7 on 0 behind, and the fixture's constructor runs only once per test.
    // Without this call the second pass would clear to 0x07 and fail the 0x00 checks.
    enter_invisible_state(console);
  }
}

// The failure line is the path plus 38 characters, and columns 14 to 80 have room for 67. A path
// of 29 just fits; one of 30 makes 68 and moves the line to row 11, where 42 fills the row and 43
// wraps.
TEST_F(ScreensTest, FailureScreenRowsByTargetPathLength) {
  struct Case {
    std::size_t path_length;
    int line_row;  // where the failure line starts
    int end_row;   // the cursor's row afterwards
  };
  const std::vector<Case> cases = {
      {0, 10, 11},  {29, 10, 11},  // ends in column 80 of row 10
      {30, 11, 12},                // does not fit: row 10 holds the prefix alone
      {42, 11, 12},                // 80 characters from row 11
      {43, 11, 13},                // 81 characters: wraps to row 12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target path of " + std::to_string(c.path_length));
    // The growing numbers make the parts differ, as in C:\D2\D5\D8, so a shifted character shows.
    // The resize then cuts to the exact length, and for 0 removes the drive as well.
    std::string path = "C:";
    while (path.size() < c.path_length) path += "\\D" + std::to_string(path.size());
    path.resize(c.path_length);
    const std::string line = " " + path + "  :  Does not exist or is misspelled.";

    show_failure_screen(console, path);
    const Screen& s = screen();
    EXPECT_EQ(row_text(s, 7, 1, 31), "        Eg:  KVL C:\\PCB\\PCBUTIL");
    if (c.line_row == 10) {
      EXPECT_EQ(row_text(s, 10, 1, 13), "KVL Error -->");
      EXPECT_TRUE(row_in(s, 10, 1, 13, 0x0A));
      const int end = 13 + static_cast<int>(line.size());
      EXPECT_EQ(row_text(s, 10, 14, end), line);
      EXPECT_TRUE(row_in(s, 10, 14, end, 0x0E));
      EXPECT_TRUE(blank_rows(s, {11}, 0x00));
    } else {
      // The prefix keeps two trailing blanks in its own colour here; when the line fits, columns
      // 14 and 15 belong to the line instead.
      EXPECT_EQ(row_text(s, 10), "KVL Error -->  " + std::string(65, ' '));
      EXPECT_TRUE(row_in(s, 10, 1, 15, 0x0A));
      EXPECT_TRUE(row_in(s, 10, 16, 80, 0x00));
      // Joining rows 11 and 12 lets one comparison serve both the lines that end on row 11 and the
      // 81-character one that wraps.
      const std::string shown = row_text(s, 11) + row_text(s, 12);
      EXPECT_EQ(shown.substr(0, line.size()), line);
      EXPECT_EQ(shown.substr(line.size()), std::string(160 - line.size(), ' '));
      EXPECT_TRUE(row_in(s, 11, 1, std::min<int>(80, line.size()), 0x0E));
    }
    EXPECT_TRUE(blank_rows(s, {c.end_row, 25}, 0x00));
    EXPECT_EQ(s.row(), c.end_row);
    EXPECT_EQ(s.column(), 1);
    EXPECT_EQ(s.attribute(), 0x07);
    enter_invisible_state(console);
  }
}

// The invisible state is gone once the banner is drawn, so the failure screen's clear fills with
// 0x07 the cells that are 0x00 in the test above.
TEST_F(ScreensTest, FailureAfterTheBannerScreenClearsInLightGrey) {
  show_banner_screen(console);
  show_progress_message(console, "Now Processing ARJ Archives.");
  show_failure_screen(console, "C:\\PCB");
  const Screen& s = screen();
  EXPECT_EQ(row_text(s, 10, 1, 15), "KVL Error --> C");
  EXPECT_TRUE(blank_rows(s, {4, 6, 8, 9, 11, 25}, 0x07));
  EXPECT_TRUE(row_in(s, 5, 26, 80, 0x07));
}

TEST_F(ScreensTest, NormalRunLayout) {
  show_banner_screen(console);
  const std::vector<std::string> messages = {
      "Now Processing ARJ Archives.", "Now Processing LHA Archives.",
      "Now Processing ZIP Archives.", "Now Processing GIF Files.", "Now Processing TXT Files."};
  for (const std::string& message : messages) show_progress_message(console, message);
  show_completion_message(console);
  const Screen& s = screen();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(row_text(s, 5 + i, 1, messages[i].size() + 1), messages[i] + " ");
    EXPECT_TRUE(row_in(s, 5 + i, 1, messages[i].size(), 0x07));
  }
  EXPECT_EQ(row_text(s, 10, 1, 43), "Done processing, file saved as --> DIRS.KVL");
  EXPECT_EQ(s.row(), 11);
  EXPECT_EQ(s.column(), 1);
}

TEST_F(ScreensTest, InvisibleOutputOfMoreThan24RowsLeavesNothingAfterTheNextClear) {
  for (int i = 0; i < 30; ++i) console.print_line("HIDDEN LINE " + std::to_string(i));
  console.write("HIDDEN CELL");
  console.line_end();
  // The text area scrolled in black on black.
  EXPECT_EQ(row_text(screen(), 22, 1, 14), "HIDDEN LINE 29");
  EXPECT_TRUE(row_in(screen(), 22, 1, 80, 0x00));
  EXPECT_EQ(screen().row(), 24);

  show_usage_screen(console, kEmptyPathError);
  // Black-on-black text still sits in its cells, so the characters are searched rather than the
  // attributes.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_text(screen(), row).find("HIDDEN"), std::string::npos) << row;
  }
  EXPECT_TRUE(blank_rows(screen(), {11, 12, 22, 23, 24, 25}, 0x00));
}

}  // namespace
}  // namespace kvl
