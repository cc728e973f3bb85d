#include "listbuilder/path_check.h"

#include "dos/dos_names.h"
#include "dos/full_path.h"
#include "platform/failure.h"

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
  FullPath full = form_full_path(system, target_path);
  if (full.error == FullPathError::NoSuchDrive)
    throw Failure(FailureKind::DeviceUnavailable, RaisePosition::PathCheckNoSuchDrive);
  if (full.error != FullPathError::None)
    throw Failure(FailureKind::InvalidPath, RaisePosition::PathCheckMalformed);

  std::optional<std::string> directory = system.current_directory(full.drive);
  if (!directory)
    throw Failure(FailureKind::DeviceUnavailable, RaisePosition::PathCheckNoCurrentDirectory);
  console.print_line(std::string(1, full.drive) + ":\\" + *directory);

  if (full.ends_with_separator()) full.search.components.push_back(std::string(kAllEntries));
  std::vector<DosEntry> entries = system.find_entries(full.search);
  if (entries.empty())
    throw Failure(FailureKind::FileNotFound, RaisePosition::PathCheckNothingFound);

  for (const DosEntry& entry : entries) {
    console.write(listing_cell(entry));
    if (console.screen().column() - 1 + kCellWidth >= Screen::kColumns) console.line_end();
  }
  console.line_end();
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
  std::string free_line = " ";
  free_line += std::to_string(system.free_space(full.search));
  free_line += " Bytes free";
  console.print_line(free_line);
}

}  // namespace kvl
