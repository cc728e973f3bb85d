#include "kvlcmd/dir_listing.h"

#include <array>
#include <cstring>
#include <ctime>

#include "platform/local_time.h"
#include "rules/dos_names.h"
#include "rules/listing_layout.h"

namespace kvl {

namespace {

// Columns formed in a piece of memory of their own and appended at once: a
// listing has a line per entry, and a string append per character costs more
// than the rest of the line.
class Columns {
 public:
  void put(char c) { bytes_[size_++] = c; }
  // string_view::copy, not memcpy: an empty view's data may be null.
  void put(std::string_view text) {
    text.copy(bytes_.data() + size_, text.size());
    size_ += text.size();
  }
  // `text`, then blanks up to `Width` columns; `text` at most that wide.
  template <std::size_t Width>
  void put_padded(std::string_view text) {
    std::memset(bytes_.data() + size_, ' ', Width);
    text.copy(bytes_.data() + size_, text.size());
    size_ += Width;
  }
  template <std::size_t Size>
  void put(const std::array<char, Size>& bytes) {
    std::memcpy(bytes_.data() + size_, bytes.data(), Size);
    size_ += Size;
  }
  // Right-aligned in `width` columns, never cut.
  void put_number(std::uint64_t value, std::size_t width) {
    char digits[20];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    if (width > count) {
      std::memset(bytes_.data() + size_, ' ', width - count);
      size_ += width - count;
    }
    while (count > 0) put(digits[--count]);
  }
  void put_two_digits(int value) {
    put(static_cast<char>('0' + value / 10 % 10));
    put(static_cast<char>('0' + value % 10));
  }
  void append_to(std::string& out) const { out.append(bytes_.data(), size_); }
  void copy_to(char* out) const { std::memcpy(out, bytes_.data(), size_); }

 private:
  // Room for the widest use: the free space in 28 columns, or an entry
  // line's name, extension, size (at most 20 digits), date and time.
  std::array<char, 64> bytes_;
  std::size_t size_ = 0;
};

void append_number(std::string& out, std::uint64_t value, std::size_t width) {
  Columns columns;
  columns.put_number(value, width);
  columns.append_to(out);
}

std::tm converted_time(std::int64_t seconds) {
  if (std::optional<std::tm> local = local_time(seconds)) return *local;
  // A time the host can't convert shows as the DOS epoch, 01-01-80 12:00a.
  std::tm epoch{};
  epoch.tm_year = 80;
  epoch.tm_mday = 1;
  return epoch;
}

}  // namespace

const std::array<char, 19>& EntryTimes::stamp(std::int64_t seconds) {
  if (seconds_ == seconds) return stamp_;
  const std::tm local = converted_time(seconds);
  Columns columns;
  columns.put(' ');
  columns.put_two_digits(local.tm_mon + 1);
  columns.put('-');
  columns.put_two_digits(local.tm_mday);
  columns.put('-');
  columns.put_two_digits(((local.tm_year + 1900) % 100 + 100) % 100);
  columns.put("  ");
  int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  columns.put(hour < 10 ? ' ' : static_cast<char>('0' + hour / 10));
  columns.put(static_cast<char>('0' + hour % 10));
  columns.put(':');
  columns.put_two_digits(local.tm_min);
  columns.put(local.tm_hour < 12 ? 'a' : 'p');
  columns.put("\r\n");
  columns.copy_to(stamp_.data());
  seconds_ = seconds;
  return stamp_;
}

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
  EntryTimes times;
  append_entry_line(out, entry, times);
}

void append_entry_line(std::string& out, const DosEntry& entry, EntryTimes& times) {
  const NameParts parts = split_name(entry.name);
  Columns columns;
  if (parts.name.size() <= listing_layout::kNameWidth &&
      parts.extension.size() <= listing_layout::kExtensionWidth) {
    columns.put_padded<listing_layout::kNameWidth>(parts.name);
    columns.put(' ');
    columns.put_padded<listing_layout::kExtensionWidth>(parts.extension);
  } else {  // kept whole, the columns after it moved on
    append_padded(out, parts.name, listing_layout::kNameWidth);
    out += ' ';
    append_padded(out, parts.extension, listing_layout::kExtensionWidth);
  }
  if (entry.is_directory) {
    columns.put(" <DIR>    ");
  } else {
    columns.put_number(entry.size, 10);
  }
  columns.put(times.stamp(entry.mtime));
  columns.append_to(out);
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
