/*
 * Turns the raw command tail into the run's target path in one forward scan.
 */
#include "listbuilder/target_path.h"

#include "rules/dos_names.h"

namespace kvl {

std::string form_target_path(std::string_view tail) {
  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::string target;
  for (std::size_t i = start; i < tail.size(); ++i) {
    char c = tail[i];
    if (c == '\r' || c == '\0') break;
    target += upper_ascii(c);
  }
  // Empty when the tail holds only blanks; the run tests for that after its path check.
  return target;
}

}  // namespace kvl
