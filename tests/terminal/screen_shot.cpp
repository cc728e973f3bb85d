/*
 * Holds both sides of a screen comparison: the expected screen is built cell by cell from UTF-8
 * literals, and the captured one is checked against it. Texts are decoded to one code point per
 * cell, so cells compare directly, and are encoded again only for printing. Special negative
 * colours share the field with palette numbers, and the matching and dumping code must treat them
 * apart.
 */
#include "terminal/screen_shot.h"

#include <cstdint>
#include <sstream>

namespace kvl {

// The value's range picks one to four bytes, each continuation byte carrying six bits. U+250C
// takes three: E2, 94, 8C.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// Decodes well-formed UTF-8; the test texts are literals.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    // The lead byte keeps fewer payload bits as the sequence grows: masks 1F, 0F and 07 for one,
    // two and three extra bytes. E2 gives 2, then 94 and 8C shift in six bits each to make 250C.
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    // The size check keeps a sequence cut short at the end from reading past the text.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

char colour_digit(int colour) {
  if (colour >= 0 && colour < 16) return "0123456789abcdef"[colour];
  if (colour == kDefaultColour) return '.';
  if (colour == kAnyColour) return '?';
  return '*';
}

std::string describe(const TerminalCell& cell) {
  std::string out = "'";
  append_utf8(out, cell.character);
  out += "' ";
  out += colour_digit(cell.foreground);
  out += '/';
  out += colour_digit(cell.background);
  return out;
}

// The wildcard works on the expected side only; a default colour matches nothing but a default.
bool colour_matches(int actual, int expected) {
  return expected == kAnyColour || actual == expected;
}

}  // namespace

int pc_colour_of_ansi(int index) {
  // ANSI: black, red, green, yellow, blue, magenta, cyan, white.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The low three bits go through the table and the bright bit is carried over: 12 becomes kPc[4]
  // + 8 = 9.
  return kPc[index & 7] + (index & 8);
}

std::string ScreenShot::row_text(int row) const {
  std::string out;
  // Characters beyond ASCII take several bytes, so a byte offset into the result equals column - 1
  // only while what precedes it is ASCII.
  for (int column = 1; column <= kColumns; ++column) append_utf8(out, cell(row, column).character);
  return out;
}

std::string ScreenShot::dump() const {
  std::ostringstream out;
  // Nine spaces before each digit put the tens marks over columns 10, 20 and so on.
  out << "    |" << std::string(9, ' ') << '1' << std::string(9, ' ') << '2' << std::string(9, ' ')
      << '3' << std::string(9, ' ') << '4' << std::string(9, ' ') << '5' << std::string(9, ' ')
      << '6' << std::string(9, ' ') << '7' << std::string(9, ' ') << "8|\n";
  for (int row = 1; row <= kRows; ++row) {
    out << (row < 10 ? "  " : " ") << row << " |" << row_text(row) << "|\n";
  }
  const char* titles[2] = {"foreground", "background"};
  for (int which = 0; which < 2; ++which) {
    out << titles[which] << " (hex PC colour, . default, * other, ? not checked)\n";
    for (int row = 1; row <= kRows; ++row) {
      out << (row < 10 ? "  " : " ") << row << " |";
      for (int column = 1; column <= kColumns; ++column) {
        const TerminalCell& c = cell(row, column);
        out << colour_digit(which == 0 ? c.foreground : c.background);
      }
      out << "|\n";
    }
  }
  out << "cursor at row " << cursor_row << ", column " << cursor_column << ", "
      << (cursor_visible ? "visible" : "hidden") << '\n';
  return out.str();
}

ExpectedScreen::ExpectedScreen(int foreground, int background) {
  for (int row = 1; row <= ScreenShot::kRows; ++row) blank_row(row, foreground, background);
}

ExpectedScreen& ExpectedScreen::text(int row, int column, std::string_view utf8, int foreground,
                                     int background) {
  for (char32_t c : decode_utf8(utf8)) {
    // Wrapping waits for the next character, so a text ending in column 80 stays on its row. The
    // text must end by row 25, as cell() checks no bounds.
    if (column > ScreenShot::kColumns) {
      ++row;
      column = 1;
    }
    shot_.cell(row, column++) = TerminalCell{c, foreground, background};
  }
  return *this;
}

ExpectedScreen& ExpectedScreen::blank_row(int row, int foreground, int background) {
  for (int column = 1; column <= ScreenShot::kColumns; ++column) {
    shot_.cell(row, column) = TerminalCell{U' ', foreground, background};
  }
  return *this;
}

ExpectedScreen& ExpectedScreen::cursor(int row, int column) {
  // Writing text leaves the cursor alone, so without this call row 1, column 1 is expected.
  shot_.cursor_row = row;
  shot_.cursor_column = column;
  return *this;
}

ExpectedScreen& ExpectedScreen::colours_unchecked() {
  // Changes the cells as they stand, so call it last: a later text() or blank_row() brings its own
  // colours back.
  for (auto& row : shot_.cells) {
    for (TerminalCell& cell : row) cell.foreground = cell.background = kAnyColour;
  }
  return *this;
}

::testing::AssertionResult ScreensMatch(const ScreenShot& actual, const ExpectedScreen& expected) {
  const ScreenShot& want = expected.shot();
  std::ostringstream differences;
  int count = 0;
  for (int row = 1; row <= ScreenShot::kRows; ++row) {
    for (int column = 1; column <= ScreenShot::kColumns; ++column) {
      const TerminalCell& a = actual.cell(row, column);
      const TerminalCell& w = want.cell(row, column);
      if (a.character == w.character && colour_matches(a.foreground, w.foreground) &&
          colour_matches(a.background, w.background)) {
        continue;
      }
      // Counting goes on after the twelfth difference, so the total is right though the list is
      // cut.
      if (++count <= 12) {
        differences << "  row " << row << ", column " << column << ": expected " << describe(w)
                    << ", got " << describe(a) << '\n';
      }
    }
  }
  // Only the position is compared; visibility and the other state flags are left for the tests to
  // check themselves.
  bool cursor_ok =
      actual.cursor_row == want.cursor_row && actual.cursor_column == want.cursor_column;
  if (count == 0 && cursor_ok) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << count << " cells differ\n" << differences.str();
  if (!cursor_ok) {
    failure << "  cursor: expected row " << want.cursor_row << ", column " << want.cursor_column
            << "; got row " << actual.cursor_row << ", column " << actual.cursor_column << '\n';
  }
  failure << "expected screen:\n" << want.dump() << "actual screen:\n" << actual.dump();
  return failure;
}

}  // namespace kvl
