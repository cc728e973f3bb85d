#pragma once
// What the type passes make of a listing: the list file a run must leave
// after its listing capture wrote `listing`, computed here on the host by
// the list builder's own type passes.

#include <string>

namespace kvl {

struct TypePassResult {
  std::string list_file;
  bool failed = false;  // a pass failed (the listing ran out before an entry)
  // A match past a pass's 1000 entries: the run ends with status 3.
  bool left_out = false;
};

TypePassResult type_passes_over(const std::string& listing, const std::string& target_path);

}  // namespace kvl
