#pragma once
// The entry search: AH=4Eh / 4Fh with the program's own DTA, the caller's
// put back around every call.

#include "platform/system.h"

namespace kvl::dos {

// The DOS form of a search path: "C:\PCB\*.*", "C:..\X".
std::string dos_path_of(const SearchPath& path);

void find_entries(const SearchPath& path, EntryVisitor& visitor);

}  // namespace kvl::dos
