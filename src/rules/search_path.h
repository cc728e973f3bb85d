#pragma once
// Where a DOS path leads: its start, then the typed components. A relative
// path starts at the drive's working directory itself (on a POSIX host its
// DOS form, upper-cased, could name a case-twin sibling), climbing
// `parents` levels. On a host with several drives, the root and the working
// directory are those of `drive`.

#include <string>
#include <vector>

namespace kvl {

struct SearchPath {
  bool from_root = false;
  unsigned parents = 0;                 // ".." steps above the working directory
  std::vector<std::string> components;  // upper-cased; the last may hold * and ?
  char drive = 'C';
};

}  // namespace kvl
