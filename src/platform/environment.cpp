/*
 * Looks a name up by scanning the entries in order and copying out only the value found.
 */
#include "platform/environment.h"

namespace kvl {

std::optional<std::string> environment_value(const std::vector<std::string>& environment,
                                             std::string_view name) {
  for (const std::string& entry : environment) {
    // The size test keeps the '=' lookup inside the entry; for PATH, "PATHEXT=x" passes the prefix
    // test but has 'E' there.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

}  // namespace kvl
