#pragma once
// The MS-DOS 5 layout of a DIR listing, line by line, every line ended by
// CR LF. Each function appends to `out`, so that a whole listing is written
// through one buffer without an allocation per entry.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace kvl {

// The directory as the header shows it: "/" written as "\", and a comma, a
// double quote, a byte below 20h, 1Ah or 7Fh as "_", so that the reader of
// the listing can never take a header line apart into a name.
std::string header_directory(std::string_view directory);

// An empty line, " Volume in drive C has no label" (or, with a label,
// " Volume in drive C is <label>"), " Directory of <dir>", an empty line.
// `directory` and `label` are written as they are; pass header_directory()
// of each.
void append_header(std::string& out, char drive, std::string_view directory,
                   std::string_view label = {});

// The local times of one listing's entries, as their lines show them. The
// last one is kept in its columns: entries made together share their time,
// and a conversion costs more than the rest of a line.
class EntryTimes {
 public:
  // " MM-DD-YY  hh:mmX" and the line's CR LF, for `seconds`; good until the
  // next call.
  const std::array<char, 19>& stamp(std::int64_t seconds);

 private:
  std::optional<std::int64_t> seconds_;
  std::array<char, 19> stamp_{};
};

// "NEWS     TXT      4096 05-17-94   9:03a": name in 8 columns, a blank,
// extension in 3, size in 10 (or " <DIR>    "), a blank, MM-DD-YY, two
// blanks, h:mm and "a" or "p" in 6. Modification time in local time.
void append_entry_line(std::string& out, const DosEntry& entry, EntryTimes& times);
void append_entry_line(std::string& out, const DosEntry& entry);

// "%9u file(s)%11llu bytes" and "%28llu bytes free"; wider numbers widen.
void append_footer(std::string& out, std::uint64_t entries, std::uint64_t bytes,
                   std::uint64_t free_bytes);

}  // namespace kvl
