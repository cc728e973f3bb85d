#pragma once
// What kvl uses of a terminal, read once from terminfo. The strings are the
// capabilities as terminfo holds them, padding included: they reach the
// terminal only through `terminfo`, which sends each one with tputs.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "console/posix/terminfo.h"

namespace kvl {

struct TerminalCapabilities {
  std::shared_ptr<const Terminfo> terminfo;  // the loaded entry, for tputs and cup
  int lines = 0;                             // terminfo's idea of the size; 0 when unknown
  int columns = 0;
  bool back_colour_erase = false;   // bce: erasing paints the current background
  bool auto_margins = false;        // am
  bool eat_newline_glitch = false;  // xenl: no wrap until the next character
  bool bright_as_bold = false;      // fewer than 16 colours: bright = dark + bold

  std::string clear_screen;
  std::string clear_to_line_end;
  std::string scroll_forward;    // ind, at the bottom of the scroll region; empty without one
  std::string reset_attributes;  // sgr0
  std::string reset_colours;     // op: the terminal's own colour pair
  std::string bold;
  std::string hide_cursor;          // civis
  std::string show_cursor;          // cnorm
  std::string save_cursor;          // sc
  std::string restore_cursor;       // rc
  std::string autowrap_off;         // rmam
  std::string autowrap_on;          // smam
  std::string scroll_region_text;   // csr: rows 1 to 24; empty without a region
  std::string scroll_region_reset;  // csr: the whole terminal
  std::string insert_character;     // ich1 (or ich 1): fills the last cell of the bottom row
  std::string delete_line;          // dl1 and il1: rows 1 to 24 scrolled without a region
  std::string insert_line;
  std::array<std::string, 16> foreground;  // by PC colour; empty without colours
  std::array<std::string, 8> background;
  std::string cursor_address;  // cup, with its parameters unfilled
  std::string cursor_request;  // u7: where is the cursor?
};

// The capabilities of terminal type `name` on a terminal of `lines` rows (0:
// as terminfo says); nothing when terminfo does not know it or it can't
// place the cursor. Without a scroll region (csr and ind), the scroll
// strings stay empty.
std::optional<TerminalCapabilities> load_terminal_capabilities(const std::string& name, int lines);

}  // namespace kvl
