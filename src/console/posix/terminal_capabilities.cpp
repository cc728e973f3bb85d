/*
 * Turns a terminfo entry into the ready strings and flags the terminal display works with. Cursor
 * addressing is the one capability it insists on; others may stay empty. Strings whose parameters
 * are known here, such as the scroll region and the colours, are formatted once, so that using
 * them later needs no parameters.
 */
#include "console/posix/terminal_capabilities.h"

#include <algorithm>

#include "console/posix/terminfo.h"
#include "console/screen.h"
#include "console/terminal_colours.h"

namespace kvl {

std::optional<TerminalCapabilities> load_terminal_capabilities(const std::string& name, int lines) {
  std::shared_ptr<const Terminfo> info = Terminfo::load(name);
  if (!info) return std::nullopt;
  const std::string cup = info->string("cup");
  const std::string csr = info->string("csr");
  const std::string ind = info->string("ind");
  if (cup.empty()) return std::nullopt;
  // Region and scroll are taken together or not at all: with either missing, scroll_forward and
  // both region strings stay empty.
  const bool region = !csr.empty() && !ind.empty();

  TerminalCapabilities caps;
  caps.terminfo = info;
  caps.cursor_address = cup;
  caps.lines = std::max(0, info->number("lines"));
  caps.columns = std::max(0, info->number("cols"));
  // The caller's 0 means an unknown height: terminfo's lines replace it, then the model's rows.
  // Only the region reset uses this value; caps.lines keeps terminfo's.
  if (lines <= 0) lines = caps.lines > 0 ? caps.lines : Screen::kRows;
  caps.back_colour_erase = info->flag("bce");
  caps.auto_margins = info->flag("am");
  caps.eat_newline_glitch = info->flag("xenl");

  caps.clear_screen = info->string("clear");
  caps.clear_to_line_end = info->string("el");
  if (region) caps.scroll_forward = ind;
  caps.reset_attributes = info->string("sgr0");
  caps.reset_colours = info->string("op");
  caps.cursor_request = info->string("u7");
  caps.bold = info->string("bold");
  caps.hide_cursor = info->string("civis");
  caps.show_cursor = info->string("cnorm");
  caps.save_cursor = info->string("sc");
  caps.restore_cursor = info->string("rc");
  caps.autowrap_off = info->string("rmam");
  caps.autowrap_on = info->string("smam");
  if (region) {
    caps.scroll_region_text = info->format(csr, 0, Screen::kTextRows - 1);
    // Rows count from 0 here, so a 30-line terminal is reset to rows 0 to 29.
    caps.scroll_region_reset = info->format(csr, 0, lines - 1);
  }
  caps.delete_line = info->string("dl1");
  caps.insert_line = info->string("il1");
  caps.insert_character = info->string("ich1");
  // The form with a count, given 1, does the same as the missing single insert.
  if (caps.insert_character.empty()) {
    const std::string ich = info->string("ich");
    if (!ich.empty()) caps.insert_character = info->format(ich, 1);
  }

  // ANSI colours where the terminal has them; the older setf/setb number
  // colours in PC order already.
  const int colours = info->number("colors");
  const std::string setaf = info->string("setaf");
  const std::string setab = info->string("setab");
  const std::string setf = info->string("setf");
  const std::string setb = info->string("setb");
  const bool ansi = !setaf.empty() && !setab.empty();
  if (colours >= 8 && (ansi || (!setf.empty() && !setb.empty()))) {
    caps.bright_as_bold = colours < 16;
    for (int pc = 0; pc < 16; ++pc) {
      const int dark = ansi ? ansi_colour(pc) : (pc & 0x07);
      // With setf and 16 colours, PC colour 12 gives 4 + 8 = 12; with 8 colours it gives 4, and
      // bright_as_bold leaves the brightness to bold.
      const int number = (pc >= 8 && !caps.bright_as_bold) ? dark + 8 : dark;
      caps.foreground[pc] = info->format(ansi ? setaf : setf, number);
    }
    for (int pc = 0; pc < 8; ++pc) {
      caps.background[pc] = info->format(ansi ? setab : setb, ansi ? ansi_colour(pc) : pc);
    }
  }
  return caps;
}

}  // namespace kvl
