#pragma once
// What the host's locale settings say about the text a terminal shows.

#include <string>
#include <vector>

namespace kvl {

// Whether the character set of the locale that the environment selects for
// LC_CTYPE (LC_ALL, else LC_CTYPE, else LANG) is UTF-8. The process's own
// locale is not changed.
bool locale_is_utf8(const std::vector<std::string>& environment);

}  // namespace kvl
