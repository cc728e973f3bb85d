#pragma once
// A target path of exactly `length` characters (9 or more) that the path
// check passes and that names the root of C:: "." components, dropped
// from the full path, and a ".." at the end, so that DOS is never asked for
// a path longer than it takes. C:\PCB\.\.\..\.. for an odd length,
// C:\PCBX\.\.\..\.. for an even one: both folders must be there.

#include <string>

namespace kvl {

inline std::string path_of_length(std::size_t length) {
  std::string path = length % 2 ? "C:\\PCB" : "C:\\PCBX";
  while (path.size() + 3 < length) path += "\\.";
  return path + "\\..";
}

}  // namespace kvl
