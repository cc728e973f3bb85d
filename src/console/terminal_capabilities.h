#pragma once
// What kvl uses of a terminal, read once from terminfo and kept as ready
// byte strings, so that no terminfo state stays around while the run goes on.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

struct TerminalCapabilities {
  int lines = 0;    // terminfo's idea of the size; 0 when unknown
  int columns = 0;
  bool back_colour_erase = false;  // bce: erasing paints the current background
  bool auto_margins = false;       // am
  bool eat_newline_glitch = false; // xenl: no wrap until the next character
  bool bright_as_bold = false;     // fewer than 16 colours: bright = dark + bold

  std::string clear_screen;
  std::string clear_to_line_end;
  std::string scroll_forward;      // ind, at the bottom of the scroll region
  std::string reset_attributes;    // sgr0
  std::string bold;
  std::string hide_cursor;         // civis
  std::string show_cursor;         // cnorm
  std::string save_cursor;         // sc
  std::string restore_cursor;      // rc
  std::string autowrap_off;        // rmam
  std::string autowrap_on;         // smam
  std::string scroll_region_text;  // csr: rows 1 to 24
  std::string scroll_region_reset; // csr: the whole terminal
  std::array<std::string, 16> foreground;  // by PC colour; empty without colours
  std::array<std::string, 8> background;
  // Cursor addressing for every cell of rows 1 to 25, read through move().
  std::vector<std::string> cursor_address;

  // To row 1-25, column 1-80.
  const std::string& move(int row, int column) const {
    return cursor_address[(row - 1) * 80 + (column - 1)];
  }
};

// The capabilities of terminal type `name` on a terminal of `lines` rows (0:
// as terminfo says); nothing when terminfo does not know it, or it can't
// place the cursor or set a scroll region.
std::optional<TerminalCapabilities> load_terminal_capabilities(const std::string& name, int lines);

}  // namespace kvl
