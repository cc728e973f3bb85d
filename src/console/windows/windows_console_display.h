#pragma once
// The console on Windows, through the Win32 console API and never escape
// sequences: the 80x25 model drawn into the window's top-left cells, and
// plain lines of glyphs for a window too small for it.

#include <memory>

#include "console/console.h"

namespace kvl {

// `rows`: the window's height, 24 or more (at 24, row 25 is not drawn).
std::unique_ptr<Display> make_windows_console_display(int rows);

// Each printed text on a line of its own through WriteConsoleW, as the
// table's glyphs, hidden text left out.
std::unique_ptr<Display> make_windows_console_lines();

}  // namespace kvl
