#pragma once
// Which display standard output gets, decided once at start.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace kvl {

// The value of environment entry `name`, empty when there is none.
std::string environment_value(const std::vector<std::string>& environment,
                              std::string_view name);

// Whether the character set of the locale that the environment selects for
// LC_CTYPE (LC_ALL, else LC_CTYPE, else LANG) is UTF-8. The process's own
// locale is not changed.
bool locale_is_utf8(const std::vector<std::string>& environment);

std::unique_ptr<Display> choose_display(System& system);

}  // namespace kvl
