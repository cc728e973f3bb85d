// Which display standard output gets on Windows, decided once at start.

#include "console/display_choice.h"

#include "console/plain_display.h"
#include "console/windows/windows_console_display.h"

namespace kvl {

std::unique_ptr<Display> choose_display(System& system) {
  // Not a console: plain CP437 bytes through WriteFile.
  if (!system.is_terminal(1)) return make_plain_display(system, PlainForm::Cp437Bytes);
  const std::optional<TerminalSize> size = system.terminal_size();
  if (!size || size->rows < Screen::kTextRows || size->columns < Screen::kColumns) {
    return make_windows_console_lines();
  }
  return make_windows_console_display(size->rows);
}

}  // namespace kvl
