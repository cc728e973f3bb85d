/*
 * Code page 437 text is converted a character at a time through the table, while UTF-8 goes
 * through the Windows converter, called once to measure and once to fill. Both narrowing overloads
 * to code page 437 share one loop and differ only in what a character without a byte does.
 */
#include "platform/windows/wide_text.h"

#include "platform/windows/windows_api.h"
#include "rules/cp437.h"

namespace kvl {

namespace {

// One character of `text` from `at`, surrogate pairs joined; `at` moves on.
char32_t next_character(std::wstring_view text, std::size_t& at) {
  char32_t unit = static_cast<char16_t>(text[at++]);
  // A high surrogate without a low one after it, or at the end of the text, is returned alone, and
  // the next unit is read separately.
  if (unit >= 0xD800 && unit < 0xDC00 && at < text.size()) {
    char32_t low = static_cast<char16_t>(text[at]);
    if (low >= 0xDC00 && low < 0xE000) {
      ++at;
      // D83Dh, DE00h gives 10000h + F400h + 200h = 1F600h.
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return unit;
}

}  // namespace

std::wstring wide_from_cp437(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Bytes below 80h are ASCII as they are (a control stays a control);
    // the table's glyphs for them are what a screen shows, not the byte.
    wide += static_cast<wchar_t>(byte < 0x80 ? byte : cp437_to_unicode(byte));
  }
  return wide;
}

std::optional<std::string> cp437_from_wide(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::optional<std::uint8_t> byte = unicode_to_cp437(next_character(text, at));
    // One unmapped character discards the whole result, so no caller gets a partly converted name.
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

std::string cp437_from_wide(std::wstring_view text, char substitute) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::optional<std::uint8_t> byte = unicode_to_cp437(next_character(text, at));
    bytes += byte ? static_cast<char>(*byte) : substitute;
  }
  return bytes;
}

std::wstring wide_from_utf8(std::string_view text) {
  // The converter fails on a size of zero, so empty text returns first.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With an explicit size no terminating null is expected or counted.
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace kvl
