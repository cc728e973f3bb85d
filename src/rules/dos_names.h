#pragma once
// DOS name rules on host names: ASCII-only case folding, the 8.3 name check,
// wildcard patterns and the search-order key.

#include <array>
#include <string>
#include <string_view>

namespace kvl {

// Only "a" to "z" change; bytes 80h-FFh keep their value, as on DOS.
// Inline: the host's directory pass folds every byte of every name.
inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string upper_ascii(std::string_view text);
bool equal_without_case(std::string_view a, std::string_view b);

// A name that begins with "." but is neither "." nor "..".
bool is_hidden_name(std::string_view name);

// 1 to 8 name characters, optionally a dot and 1 to 3 extension characters,
// each of A-Z, 0-9, 80h-FFh and ! # $ % & ' ( ) - @ ^ _ ` { } ~ (after
// upper-casing, so lower-case letters pass).
bool is_dos_name(std::string_view name);

bool has_wildcards(std::string_view name);

// The pattern that matches every entry of a directory.
inline constexpr std::string_view kAllEntries = "*.*";

// A name's part before its first dot and the part after it. "." and ".."
// are names with an empty extension.
struct NameParts {
  std::string_view name;
  std::string_view extension;
};
NameParts split_name(std::string_view name);

// `text`, then blanks up to `width` columns; a longer text is kept whole.
void append_padded(std::string& out, std::string_view text, std::size_t width);

// The name padded with blanks to 8 characters, then the extension padded to
// 3: the form in which names are matched and sorted. "." and ".." are names
// with an empty extension. Its bytes are unsigned, so that keys compare in
// search order, 80h-FFh after every ASCII byte.
using NameKey = std::array<unsigned char, 11>;
NameKey name_key(std::string_view upper_name);

// A wildcard pattern in its 8+3 form: "*" fills the rest of its part with
// "?", and "?" matches any character, the blank padding included, so it also
// matches the end of a part.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool matches(const NameKey& key) const;

 private:
  NameKey mask_{};
  NameKey care_{};  // FFh where the mask's byte must match, 00h under a "?"
};

}  // namespace kvl
