#include "kvlcmd/dir_command.h"

#include <optional>
#include <string>

#include "kvlcmd/dir_listing.h"
#include "platform/exit_status.h"
#include "platform/failure.h"
#include "platform/full_path_of.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

// "C:\PCB\" -> "C:\PCB", "C:\" stays: DOS names the root with its "\".
std::string_view without_closing_separator(std::string_view directory) {
  if (directory.size() > 3 && is_path_separator(directory.back())) directory.remove_suffix(1);
  return directory;
}

// The directory that holds the last component: "C:\PCB\*.ZIP" -> "C:\PCB".
std::string_view parent_of(std::string_view path) {
  std::size_t last = path.find_last_of(kPathSeparators);
  if (last == std::string_view::npos) return path;
  return without_closing_separator(path.substr(0, last + 1));
}

// The drive's label as the header shows it: like the directory, it may hold
// nothing the listing's reader would take apart.
std::string shown_label(System& system, char drive) {
  return header_directory(system.volume_label(drive).value_or(""));
}

void write_file_not_found(System& system, CommandOutput& output, char drive,
                          std::string_view directory) {
  append_header(output.buffer(), drive, header_directory(directory), shown_label(system, drive));
  output.buffer() += "File not found\r\n";
}

// What a search met: how many entries, and the first of them. No other is
// kept.
struct SearchSummary {
  std::uint64_t entries = 0;
  DosEntry first;
};

// Runs `search`, handing each entry to `visit`. A directory listed that
// can't be read raises: that is no empty directory, and kvlcmd then leaves
// no listing at all.
template <typename Visit>
SearchSummary search_entries(System& system, const SearchPath& search, Visit&& visit) {
  SearchSummary summary;
  for_each_entry(system, search, [&](const DosEntry& entry) {
    if (summary.entries++ == 0) summary.first = entry;
    visit(entry);
  });
  return summary;
}

// Lists what `search` finds in `directory`: the header, then each entry
// line as it comes, then the footer; or the header and "File not found".
int list_entries(System& system, CommandOutput& output, char drive, std::string_view directory,
                 const SearchPath& search) {
  std::string& out = output.buffer();
  append_header(out, drive, header_directory(directory), shown_label(system, drive));
  std::uint64_t bytes = 0;
  EntryTimes times;
  SearchSummary summary = search_entries(system, search, [&](const DosEntry& entry) {
    append_entry_line(out, entry, times);
    if (!entry.is_directory) bytes += entry.size;
    output.written();
  });
  if (summary.entries == 0) {
    out += "File not found\r\n";
    return kExitFailed;
  }
  append_footer(out, summary.entries, bytes, system.free_space(search));
  return kExitCompleted;
}

}  // namespace

int run_dir(System& system, std::string_view argument, CommandOutput& output) {
  FullPath full = form_full_path(system, argument);
  if (full.error == FullPathError::NoSuchDrive) {
    output.buffer() += "Invalid drive\r\n";
    return kExitFailed;
  }
  if (full.error == FullPathError::Malformed) {
    write_file_not_found(system, output, full.drive, upper_ascii(argument));
    return kExitFailed;
  }

  SearchPath search = full.search;
  if (full.ends_with_separator() || search.components.empty()) {
    search.components.push_back(std::string(kAllEntries));
    return list_entries(system, output, full.drive, without_closing_separator(full.text), search);
  }
  if (has_wildcards(search.components.back()))
    return list_entries(system, output, full.drive, parent_of(full.text), search);

  // A name without wildcards matches one entry at most: a directory's
  // entries are listed, a file as itself.
  SearchSummary named = search_entries(system, search, [](const DosEntry&) {});
  if (named.entries == 0) {
    write_file_not_found(system, output, full.drive, parent_of(full.text));
    return kExitFailed;
  }
  if (named.first.is_directory) {
    search.components.push_back(std::string(kAllEntries));
    return list_entries(system, output, full.drive, full.text, search);
  }
  std::string& out = output.buffer();
  const char drive = full.drive;
  append_header(out, drive, header_directory(parent_of(full.text)), shown_label(system, drive));
  append_entry_line(out, named.first);
  append_footer(out, 1, named.first.size, system.free_space(search));
  return kExitCompleted;
}

}  // namespace kvl
