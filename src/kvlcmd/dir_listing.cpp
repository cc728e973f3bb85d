#include "kvlcmd/dir_listing.h"

#include <ctime>

#include "dos/dos_names.h"
#include "dos/listing_layout.h"
#include "platform/local_time.h"

namespace kvl {

namespace {

// Right-aligned in `width` columns, never cut.
void append_number(std::string& out, std::uint64_t value, std::size_t width) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < width) out.append(width - count, ' ');
  while (count > 0) out += digits[--count];
}

void append_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

std::tm shown_time(std::int64_t seconds) {
  if (std::optional<std::tm> local = local_time(seconds)) return *local;
  // A time the host can't convert shows as the DOS epoch, 01-01-80 12:00a.
  std::tm epoch{};
  epoch.tm_year = 80;
  epoch.tm_mday = 1;
  return epoch;
}

}  // namespace

std::string header_directory(std::string_view directory) {
  std::string shown(directory);
  for (char& c : shown) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/') {
      c = '\\';
    } else if (u < 0x20 || u == 0x7F || c == ',' || c == '"') {
      c = '_';
    }
  }
  return shown;
}

void append_header(std::string& out, char drive, std::string_view directory,
                   std::string_view label) {
  out += "\r\n Volume in drive ";
  out += drive;
  if (label.empty()) {
    out += " has no label";
  } else {
    out += " is ";
    out += label;
  }
  out += "\r\n Directory of ";
  out += directory;
  out += "\r\n\r\n";
}

void append_entry_line(std::string& out, const DosEntry& entry) {
  NameParts parts = split_name(entry.name);
  append_padded(out, parts.name, listing_layout::kNameWidth);
  out += ' ';
  append_padded(out, parts.extension, listing_layout::kExtensionWidth);
  if (entry.is_directory) {
    out += " <DIR>    ";
  } else {
    append_number(out, entry.size, 10);
  }

  std::tm local = shown_time(entry.mtime);
  out += ' ';
  append_two_digits(out, local.tm_mon + 1);
  out += '-';
  append_two_digits(out, local.tm_mday);
  out += '-';
  append_two_digits(out, ((local.tm_year + 1900) % 100 + 100) % 100);
  out += "  ";
  int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  out += hour < 10 ? ' ' : static_cast<char>('0' + hour / 10);
  out += static_cast<char>('0' + hour % 10);
  out += ':';
  append_two_digits(out, local.tm_min);
  out += local.tm_hour < 12 ? 'a' : 'p';
  out += "\r\n";
}

void append_footer(std::string& out, std::uint64_t entries, std::uint64_t bytes,
                   std::uint64_t free_bytes) {
  append_number(out, entries, 9);
  out += " file(s)";
  append_number(out, bytes, 11);
  out += " bytes\r\n";
  append_number(out, free_bytes, 28);
  out += " bytes free\r\n";
}

}  // namespace kvl
