#include "listbuilder/type_pass.h"

#include "console/screens.h"

namespace kvl {

bool is_bare_drive(std::string_view target_path) {
  return target_path.size() == 2 && target_path[1] == ':';
}

void form_path_line(std::string& line, std::string_view target_path, const ListingEntry& entry) {
  line.assign(target_path);
  if (!is_bare_drive(target_path)) line += '\\';
  line += entry.name_part();
  line += '.';
  line += entry.extension_part();
  line += "\r\n";
}

namespace {

// True when the pass stopped at its last entry with more of the listing
// left.
bool run_pass(EntryReader& reader, ListFile& list, std::string_view extension,
              std::string_view target_path, std::string& line) {
  for (int count = 1; count <= kEntriesPerPass; ++count) {
    ListingEntry entry = reader.read_entry();
    if (entry.extension_columns() == extension) {
      form_path_line(line, target_path, entry);
      list.append(line);
    }
    if (reader.at_end()) return false;
  }
  return true;
}

// Reads the rest of the listing, writing nothing, for an entry a pass
// would have taken. Every pass reads the same entries up to its limit, so
// the rest is the same for all five: one look serves them all. Blanks
// alone at the end are no failure here; a read error still is.
bool match_left_out(EntryReader& reader) {
  ListingEntry entry;
  while (reader.read_entry_if_any(entry)) {
    // Byte by byte: a call of memcmp for each of five 3-byte compares
    // would cost a long listing more than reading it.
    const std::string_view columns = entry.extension_columns();
    if (columns.size() != 3) continue;
    for (const TypePass& pass : kPassTable) {
      const std::string_view extension = pass.extension;
      if (columns[0] == extension[0] && columns[1] == extension[1] && columns[2] == extension[2])
        return true;
    }
  }
  return false;
}

}  // namespace

bool run_type_passes(System& system, Console& console, RunFiles& files,
                     std::string_view target_path) {
  const BufferSizes sizes = system.buffer_sizes();
  files.listing = system.open_for_reading(kListingFileName);
  files.list.emplace(system.open_for_writing(kListFileName), sizes.list_file);
  // One buffer for every path line, and one reader for every pass.
  std::string line;
  EntryReader reader(*files.listing, sizes.listing_read);
  bool looked_on = false;
  bool left_out = false;
  for (std::size_t pass = 0; pass < kPassTable.size(); ++pass) {
    if (pass > 0) {
      // Closed while the run holds it: a failure drops this frame without
      // its destructors on DOS.
      files.listing->close();
      files.listing.reset();
      files.listing = system.open_for_reading(kListingFileName);
      reader.start_over(*files.listing);
    }
    show_progress_message(console, kPassTable[pass].progress_message);
    if (run_pass(reader, *files.list, kPassTable[pass].extension, target_path, line) &&
        !looked_on) {
      looked_on = true;
      left_out = match_left_out(reader);
    }
  }
  return left_out;
}

}  // namespace kvl
