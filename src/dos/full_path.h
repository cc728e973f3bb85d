#pragma once
// The full path of a target path: drive, the directories from the root and
// the last component, as the path check forms it. kvlcmd's DIR forms its
// path with the same code.

#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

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
  bool ends_with_separator() const;
};

inline constexpr std::size_t kMaxFullPath = 129;

// DOS takes "/" for "\\" in a path.
inline constexpr std::string_view kPathSeparators = "\\/";
inline bool is_path_separator(char c) { return c == '\\' || c == '/'; }

FullPath form_full_path(System& system, std::string_view target_path);

}  // namespace kvl
