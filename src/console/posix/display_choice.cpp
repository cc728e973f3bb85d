/*
 * Tests standard output in order of cost and falls back to plain lines at the first test that
 * fails: terminal or not, TERM, the known size, then terminfo. What passes is handed to the
 * terminal display along with its capabilities and size.
 */
#include "console/display_choice.h"

#include "console/plain_display.h"
#include "console/posix/terminal_capabilities.h"
#include "console/posix/terminal_display.h"
#include "platform/environment.h"
#include "platform/text_locale.h"

namespace kvl {

std::unique_ptr<Display> choose_display(System& system) {
  if (!system.is_terminal(1)) return make_plain_display(system, PlainForm::Cp437Bytes);

  const std::vector<std::string> environment = system.environment();
  const bool utf8 = locale_is_utf8(environment);
  auto plain = [&] {
    return make_plain_display(system, utf8 ? PlainForm::Utf8Glyphs : PlainForm::AsciiGlyphs);
  };
  // An unset TERM becomes an empty one, so both end in plain lines.
  const std::string term = environment_value(environment, "TERM").value_or("");
  if (term.empty() || term == "dumb") return plain();

  // terminfo is set up only for a terminal kvl will draw on: a size known
  // to be too small needs none of it.
  const std::optional<TerminalSize> size = system.terminal_size();
  if (size && (size->rows < Screen::kTextRows || size->columns < Screen::kColumns)) return plain();
  std::optional<TerminalCapabilities> caps =
      load_terminal_capabilities(term, size ? size->rows : 0);
  if (!caps) return plain();
  // Without a size from the system, terminfo's own lines and columns stand in and are tested here
  // for the first time.
  const int rows = size ? size->rows : caps->lines;
  const int columns = size ? size->columns : caps->columns;
  if (!terminal_can_show_screen(*caps, rows, columns)) return plain();
  return make_terminal_display(system, std::move(*caps), rows, columns, utf8);
}

}  // namespace kvl
