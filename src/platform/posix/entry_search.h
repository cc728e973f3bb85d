#pragma once
// The entry search of the DOS view: the entries that a path matches, in
// search order, and the free space seen from the directory searched.

#include <sys/statvfs.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace kvl {

class SearchWalks;

std::vector<DosEntry> find_dos_entries(const SearchPath& path, SearchWalks& walks);

// The entries of the open directory `directory` that `pattern` matches:
// 8.3 names only, case twins once, "." and ".." first except in the root.
std::vector<DosEntry> list_directory(int directory, std::string_view pattern);

std::uint64_t free_space_of(const SearchPath& path, SearchWalks& walks);

// The bytes free to this user: the blocks available to unprivileged users
// (not all free blocks: the root reserve is no room for the user) in
// fragment-size units, in 64 bits.
std::uint64_t available_bytes(const struct statvfs& status);

}  // namespace kvl
