#include "rules/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kvl {

namespace {

// The bytes a DOS name may hold, lower-case letters included (they pass as
// their upper-case twins): looked up for every entry of every directory
// listed, where a search through the list of marks cost more than the rest
// of the name check.
struct NameBytes {
  bool allowed[256] = {};
  constexpr NameBytes() {
    for (unsigned u = 0x80; u < 0x100; ++u) allowed[u] = true;
    for (unsigned u = 'A'; u <= 'Z'; ++u) allowed[u] = true;
    for (unsigned u = 'a'; u <= 'z'; ++u) allowed[u] = true;
    for (unsigned u = '0'; u <= '9'; ++u) allowed[u] = true;
    for (const char* mark = "!#$%&'()-@^_`{}~"; *mark != '\0'; ++mark)
      allowed[static_cast<unsigned char>(*mark)] = true;
  }
  constexpr bool has(char c) const { return allowed[static_cast<unsigned char>(c)]; }
};
constexpr NameBytes kNameBytes;

// The first dot of `name`, or its size.
std::size_t first_dot(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && name[i] != '.') ++i;
  return i;
}

// Copies one part of `text` into `out` (`width` wide, blank-padded); a "*"
// fills the rest with "?" and ends the part. Characters beyond the width are
// dropped, as DOS drops them.
void fill_part(std::string_view text, unsigned char* out, std::size_t width) {
  std::memset(out, ' ', width);
  for (std::size_t i = 0; i < text.size() && i < width; ++i) {
    if (text[i] == '*') {
      std::memset(out + i, '?', width - i);
      return;
    }
    out[i] = static_cast<unsigned char>(upper_ascii(text[i]));
  }
  // A "*" past the width changes nothing: the part is full already.
}

}  // namespace

std::string upper_ascii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper_ascii(c);
  return result;
}

bool equal_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  }
  return true;
}

bool is_hidden_name(std::string_view name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

bool is_dos_name(std::string_view name) {
  // One pass: the name part up to the first dot, then the extension (a
  // second dot is no name byte).
  const std::size_t size = name.size();
  std::size_t i = 0;
  for (; i < size && name[i] != '.'; ++i) {
    if (i == 8 || !kNameBytes.has(name[i])) return false;
  }
  if (i == 0) return false;
  if (i == size) return true;
  const std::size_t extension = size - i - 1;
  if (extension == 0 || extension > 3) return false;
  for (++i; i < size; ++i) {
    if (!kNameBytes.has(name[i])) return false;
  }
  return true;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

NameParts split_name(std::string_view name) {
  const std::size_t dot = first_dot(name);
  if (dot == name.size() || name == "." || name == "..") return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

NameKey name_key(std::string_view upper_name) {
  NameKey key;
  key.fill(' ');
  const std::size_t size = upper_name.size();
  if (upper_name == "." || upper_name == "..") {
    for (std::size_t i = 0; i < size; ++i) key[i] = '.';
    return key;
  }
  // The name part up to the first dot, then what follows it, each cut to
  // its width.
  std::size_t i = 0;
  for (; i < size && upper_name[i] != '.'; ++i) {
    if (i < 8) key[i] = static_cast<unsigned char>(upper_name[i]);
  }
  for (std::size_t j = 0; j < 3 && i + 1 + j < size; ++j)
    key[8 + j] = static_cast<unsigned char>(upper_name[i + 1 + j]);
  return key;
}

DosPattern::DosPattern(std::string_view pattern) {
  std::size_t dot = pattern.find('.');
  fill_part(pattern.substr(0, dot), mask_.data(), 8);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = pattern.substr(dot + 1);
    extension = extension.substr(0, extension.find('.'));
  }
  fill_part(extension, mask_.data() + 8, 3);
  for (std::size_t i = 0; i < mask_.size(); ++i) care_[i] = mask_[i] == '?' ? 0x00 : 0xFF;
}

namespace {

std::uint32_t word_at(const NameKey& key, std::size_t offset) {
  std::uint32_t word;
  std::memcpy(&word, key.data() + offset, sizeof word);
  return word;
}

}  // namespace

bool DosPattern::matches(const NameKey& key) const {
  // Four bytes at a time, the last word overlapping the one before: every
  // listed entry is matched, and a byte loop cost as much as the rest of
  // its key.
  static constexpr std::size_t kOffsets[] = {0, 4, 7};
  for (std::size_t offset : kOffsets) {
    if (((word_at(key, offset) ^ word_at(mask_, offset)) & word_at(care_, offset)) != 0)
      return false;
  }
  return true;
}

}  // namespace kvl
