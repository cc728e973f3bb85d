#include "platform/text_locale.h"

#include <langinfo.h>
#include <locale.h>
// macOS declares the locale objects (newlocale, nl_langinfo_l) here.
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

#include <string_view>

#include "platform/environment.h"

namespace kvl {

bool locale_is_utf8(const std::vector<std::string>& environment) {
  std::string name;
  for (std::string_view variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = environment_value(environment, variable).value_or("");
    if (!name.empty()) break;
  }
  if (name.empty()) return false;  // the C locale
  // A locale object of its own, so that the global locale, and with it the
  // byte classification elsewhere in the program, stays "C".
  locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  freelocale(locale);
  return utf8;
}

}  // namespace kvl
