#include "kvlcmd/dir_command.h"

#include <optional>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "dos/full_path.h"
#include "kvlcmd/dir_listing.h"
#include "platform/exit_status.h"
#include "platform/failure.h"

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

// The entries `search` finds; nothing, with the error on standard error,
// when the directory listed can't be read: an empty listing, so that its
// reader fails rather than taking "File not found" for an empty directory.
std::optional<std::vector<DosEntry>> entries_of(System& system, const SearchPath& search) {
  try {
    return system.find_entries(search);
  } catch (const Failure& failure) {
    system.write_error(failure_text(failure.kind()));
    system.write_error("\r\n");
    return std::nullopt;
  }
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
  std::string_view directory;
  std::optional<std::vector<DosEntry>> found;
  if (full.ends_with_separator() || search.components.empty()) {
    search.components.push_back(std::string(kAllEntries));
    directory = without_closing_separator(full.text);
    found = entries_of(system, search);
  } else {
    found = entries_of(system, search);
    if (found && !has_wildcards(search.components.back()) && found->size() == 1 &&
        found->front().is_directory) {
      search.components.push_back(std::string(kAllEntries));
      directory = full.text;
      found = entries_of(system, search);
    } else {
      directory = parent_of(full.text);
    }
  }

  if (!found) return kExitFailed;
  const std::vector<DosEntry>& entries = *found;
  if (entries.empty()) {
    write_file_not_found(system, output, full.drive, directory);
    return kExitFailed;
  }
  std::string& out = output.buffer();
  append_header(out, full.drive, header_directory(directory), shown_label(system, full.drive));
  std::uint64_t bytes = 0;
  for (const DosEntry& entry : entries) {
    append_entry_line(out, entry);
    if (!entry.is_directory) bytes += entry.size;
    output.written();
  }
  append_footer(out, entries.size(), bytes, system.free_space(search));
  return kExitCompleted;
}

}  // namespace kvl
