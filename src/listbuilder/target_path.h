#pragma once
// The target path formed from the command tail.

#include <string>
#include <string_view>

namespace kvl {

// From the first character that is not a blank up to the first CR or NUL,
// with a-z upper-cased; everything else, trailing blanks included, stays.
std::string form_target_path(std::string_view command_tail);

}  // namespace kvl
