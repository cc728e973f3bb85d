#pragma once
// The console on a terminal, operation by operation through terminfo
// capabilities: no curses window and no alternate screen, so the output
// stays on the screen after the program ends.

#include <memory>

#include "console/console.h"
#include "console/posix/terminal_capabilities.h"

namespace kvl {

// `lines`: the terminal's height (24 or more); `utf8`: glyphs as UTF-8,
// else as ASCII.
std::unique_ptr<Display> make_terminal_display(System& system, TerminalCapabilities caps, int lines,
                                               int columns, bool utf8);

// Whether a terminal of `lines` by `columns` can show the screen with these
// capabilities: at least 80x24, and where writing column 80 would wrap at
// once, autowrap switchable off or (without a scroll region) the bottom-right
// cell written by inserting, or on row 25.
bool terminal_can_show_screen(const TerminalCapabilities& caps, int lines, int columns);

}  // namespace kvl
