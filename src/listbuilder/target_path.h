#pragma once
// The command tail and the target path formed from it.

#include <string>
#include <string_view>

namespace kvl {

// POSIX passes a list of arguments: the command tail is argv[1..] joined
// with single blanks, not cut at any length.
std::string command_tail(int argc, const char* const* argv);

// From the first character that is not a blank up to the first CR or NUL,
// with a-z upper-cased; everything else, trailing blanks included, stays.
std::string form_target_path(std::string_view command_tail);

}  // namespace kvl
