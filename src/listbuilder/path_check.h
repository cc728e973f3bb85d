#pragma once
// The path check: a directory listing of the target path, written to the
// console while the invisible state hides it. It passes when the search
// finds at least one entry and raises otherwise.

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/system.h"

namespace kvl {

// The 18-column cell of one entry in the path check's listing.
std::string listing_cell(const DosEntry& entry);

void path_check(System& system, Console& console, std::string_view target_path);

}  // namespace kvl
