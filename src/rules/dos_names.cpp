#include "rules/dos_names.h"

#include <algorithm>
#include <cstring>

namespace kvl {

namespace {

bool is_name_character(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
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

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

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
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (char c : base) {
    if (!is_name_character(upper_ascii(c))) return false;
  }
  for (char c : extension) {
    if (!is_name_character(upper_ascii(c))) return false;
  }
  return true;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

NameParts split_name(std::string_view name) {
  std::size_t dot = name.find('.');
  if (name == "." || name == ".." || dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

NameKey name_key(std::string_view upper_name) {
  NameKey key;
  key.fill(' ');
  NameParts parts = split_name(upper_name);
  // copy_n, not memcpy: an empty part may have no data pointer at all.
  std::copy_n(parts.name.data(), std::min<std::size_t>(parts.name.size(), 8), key.data());
  std::copy_n(parts.extension.data(), std::min<std::size_t>(parts.extension.size(), 3),
              key.data() + 8);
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
}

bool DosPattern::matches(const NameKey& key) const {
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (mask_[i] != '?' && mask_[i] != key[i]) return false;
  }
  return true;
}

}  // namespace kvl
