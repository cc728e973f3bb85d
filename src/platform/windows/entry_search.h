#pragma once
// The entry search of the DOS view on Windows: the entries that a path
// matches, in search order, and the free space of the directory searched.
// The host resolves the directories on the way (without case, short names
// included); the last component is matched by DOS rules on DOS names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/windows/windows_api.h"

namespace kvl {

// The current directory of `drive` as the host names it ("C:\Users\Ann",
// "D:\"); nothing when there is no such drive.
std::optional<std::wstring> drive_directory(char drive);

// The directory that the first `count` components of `path` lead to,
// ending in "\"; nothing when the drive does not exist.
std::optional<std::wstring> search_directory(const SearchPath& path, std::size_t count);

// An entry's DOS name: its own name when that is a valid 8.3 name, else its
// short name when it has one; upper-cased. Nothing for an entry with
// neither, or with a character outside code page 437.
std::optional<std::string> dos_name_of(const WIN32_FIND_DATAW& data);

std::vector<DosEntry> find_windows_entries(const SearchPath& path);

std::uint64_t windows_free_space(const SearchPath& path);

}  // namespace kvl
