#include "listbuilder/path_check.h"

#include "platform/failure.h"
#include "platform/full_path_of.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

constexpr int kCellWidth = 18;

}  // namespace

std::string listing_cell(const DosEntry& entry) {
  std::string cell;
  if (entry.name == "." || entry.name == "..") {
    // Shown where the extension's dot goes.
    append_padded(cell, "", 8);
    append_padded(cell, entry.name, 4);
  } else {
    NameParts parts = split_name(entry.name);
    append_padded(cell, parts.name, 8);
    std::string_view dotted = std::string_view(entry.name).substr(parts.name.size());
    append_padded(cell, dotted, 4);  // ".EXT", or nothing
  }
  cell += entry.is_directory ? "<DIR> " : "      ";
  return cell;
}

void path_check(System& system, Console& console, std::string_view target_path) {
  if (std::optional<Failure> refused = system.refused_path(target_path)) raise_failure(*refused);
  FullPath full = form_full_path(system, target_path);
  if (full.error == FullPathError::NoSuchDrive)
    raise_failure(FailureKind::DeviceUnavailable, RaisePosition::PathCheckNoSuchDrive);
  if (full.error != FullPathError::None)
    raise_failure(FailureKind::InvalidPath, RaisePosition::PathCheckMalformed);

  console.print_line(std::string(1, full.drive) + ":\\" + full.current_directory);

  if (full.ends_with_separator()) full.search.components.push_back(std::string(kAllEntries));
  // Each cell is written as the search hands its entry on: none is kept.
  bool found = false;
  for_each_entry(system, full.search, [&](const DosEntry& entry) {
    found = true;
    console.write(listing_cell(entry));
    if (console.screen().column() - 1 + kCellWidth >= Screen::kColumns) console.line_end();
  });
  if (!found) raise_failure(FailureKind::FileNotFound, RaisePosition::PathCheckNothingFound);
  console.line_end();
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
  std::string free_line = " ";
  free_line += std::to_string(system.free_space(full.search));
  free_line += " Bytes free";
  console.print_line(free_line);
}

}  // namespace kvl
