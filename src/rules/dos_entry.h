#pragma once
// One entry that a search returns, as DOS shows it.

#include <cstdint>
#include <string>

namespace kvl {

struct DosEntry {
  std::string name;  // upper-case 8.3 name ("NEWS.TXT", "README"), or "." / ".."
  bool is_directory = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
};

}  // namespace kvl
