#pragma once
// The names of a run's own files in the current directory, as kvl names
// them to the interpreter and to the host: always in this spelling, so that
// a case twin ("Dirs.Lst") stays a user's file.

#include <string_view>

namespace kvl {

inline constexpr std::string_view kListingFileName = "DIRS.LST";
inline constexpr std::string_view kListFileName = "DIRS.KVL";

}  // namespace kvl
