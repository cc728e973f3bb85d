/*
 * Chooses the display by elimination: output that is not a terminal gets the text's own bytes, a
 * terminal that fails one of the later tests gets plain glyph lines, and only one that passes them
 * all is drawn on. The locale settles whether glyphs go out as UTF-8, for plain lines and the
 * terminal display alike.
 */
#include "console/display_choice.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

#include "console/plain_display.h"
#include "console/terminal_capabilities.h"
#include "console/terminal_display.h"

namespace kvl {

std::string environment_value(const std::vector<std::string>& environment,
                              std::string_view name) {
  for (const std::string& entry : environment) {
    // The length test keeps the index of the '=' in range, and the '=' itself rejects longer
    // names: LANG does not match "LANGUAGE=de".
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

bool locale_is_utf8(const std::vector<std::string>& environment) {
  std::string name;
  for (std::string_view variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = environment_value(environment, variable);
    // The first variable with a value decides, and an empty one counts as unset: with LC_ALL empty
    // and LANG=C.UTF-8, LANG is used.
    if (!name.empty()) break;
  }
  if (name.empty()) return false;  // the C locale
  // A locale object of its own, so that the global locale, and with it the
  // byte classification elsewhere in the program, stays "C".
  locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  // The string belongs to the locale object, so it must be compared before freelocale.
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  freelocale(locale);
  return utf8;
}

std::unique_ptr<Display> choose_display(System& system) {
  if (!system.is_terminal(1)) return make_plain_display(system, PlainForm::Cp437Bytes);

  const std::vector<std::string> environment = system.environment();
  const bool utf8 = locale_is_utf8(environment);
  auto plain = [&] {
    return make_plain_display(system, utf8 ? PlainForm::Utf8Glyphs : PlainForm::AsciiGlyphs);
  };
  const std::string term = environment_value(environment, "TERM");
  if (term.empty() || term == "dumb") return plain();

  const std::optional<TerminalSize> size = system.terminal_size();
  std::optional<TerminalCapabilities> caps =
      load_terminal_capabilities(term, size ? size->rows : 0);
  if (!caps) return plain();
  const int rows = size ? size->rows : caps->lines;
  const int columns = size ? size->columns : caps->columns;
  if (rows < Screen::kTextRows || !terminal_can_show_columns(*caps, columns)) return plain();
  return make_terminal_display(system, std::move(*caps), rows, columns, utf8);
}

}  // namespace kvl
