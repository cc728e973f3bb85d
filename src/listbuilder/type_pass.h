#pragma once
// The type passes: five passes over the listing, one per file type, each
// appending the path lines of its entries to the list file.

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "listbuilder/entry_reader.h"
#include "listbuilder/run_files.h"
#include "platform/system.h"

namespace kvl {

struct TypePass {
  std::string_view extension;
  std::string_view progress_message;
};

inline constexpr std::array<TypePass, 5> kPassTable{{
    {"ARJ", "Now Processing ARJ Archives."},
    {"LZH", "Now Processing LHA Archives."},
    {"ZIP", "Now Processing ZIP Archives."},
    {"GIF", "Now Processing GIF Files."},
    {"TXT", "Now Processing TXT Files."},
}};

inline constexpr int kEntriesPerPass = 1000;

// A drive letter and ":" alone: the drive's current directory, which the
// listing shows.
bool is_bare_drive(std::string_view target_path);

// Replaces `line`, reusing its buffer, with: target path, "\", name part,
// ".", extension part, CR LF. After a bare drive no "\": "C:NEWS.TXT" is the file in the current
// directory of C: that was listed, where "C:\NEWS.TXT" would be one in its root.
void form_path_line(std::string& line, std::string_view target_path, const ListingEntry& entry);

// Opens both files into `files` and runs the five passes; returns with both
// still open. A pass reads at most kEntriesPerPass entries; true when the
// listing goes on past them with an entry some pass would have taken: the
// list holds only what the limit let in.
[[nodiscard]] bool run_type_passes(System& system, Console& console, RunFiles& files,
                                   std::string_view target_path);

}  // namespace kvl
