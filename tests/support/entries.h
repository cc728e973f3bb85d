#pragma once
// Every entry a search hands on, gathered, for tests that compare them.

#include <vector>

#include "platform/system.h"

namespace kvl {

inline std::vector<DosEntry> find_all_entries(System& system, const SearchPath& path) {
  std::vector<DosEntry> entries;
  for_each_entry(system, path, [&](const DosEntry& entry) { entries.push_back(entry); });
  return entries;
}

}  // namespace kvl
