#pragma once
// The full path of a target path: drive, the directories from the root and
// the last component, as the path check forms it. kvlcmd's DIR forms its
// path with the same code.

#include <optional>
#include <string>
#include <string_view>

#include "rules/search_path.h"

namespace kvl {

enum class FullPathError {
  None,
  Malformed,    // a forbidden character, three dots, climbing above the root, too long
  NoSuchDrive,  // the drive's current directory can't be read
};

struct FullPath {
  FullPathError error = FullPathError::None;
  char drive = 'C';
  std::string text;   // "C:\PCB\PCBUTIL"; ends with "\" or "/" when a directory is meant
  SearchPath search;  // where the host finds it
  // The drive's current directory without the drive and the leading "\"
  // ("PCB\PCBUTIL", "" for the root), as it was when the path was formed.
  std::string current_directory;
  bool ends_with_separator() const;
};

inline constexpr std::size_t kMaxFullPath = 129;

// DOS takes "/" for "\\" in a path.
inline constexpr std::string_view kPathSeparators = "\\/";
inline bool is_path_separator(char c) { return c == '\\' || c == '/'; }

// The drive a target path names: its first character before a ":", else
// the current drive.
char drive_of(std::string_view target_path, char current_drive);

// `current_directory`: that of the path's drive (drive_of), nothing when
// there is no such drive.
FullPath form_full_path(std::string_view target_path, char drive,
                        const std::optional<std::string>& current_directory);

}  // namespace kvl
