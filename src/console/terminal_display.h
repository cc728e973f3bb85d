#pragma once
// The console on a terminal, operation by operation through terminfo
// capabilities: no curses window and no alternate screen, so the output
// stays on the screen after the program ends.

#include <memory>

#include "console/console.h"
#include "console/terminal_capabilities.h"

namespace kvl {

// `lines`: the terminal's height (24 or more); `utf8`: glyphs as UTF-8,
// else as ASCII.
std::unique_ptr<Display> make_terminal_display(System& system, TerminalCapabilities caps,
                                               int lines, int columns, bool utf8);

// Whether a terminal `columns` wide can show all 80 columns with these
// capabilities: where writing column 80 would wrap at once, autowrap must
// be switchable off.
bool terminal_can_show_columns(const TerminalCapabilities& caps, int columns);

}  // namespace kvl
