#pragma once
// Code page 437 as a PC screen shows it: a fixed table to Unicode that gives
// every byte a visible glyph (01h-1Fh and 7Fh included), and the forms in
// which a terminal receives those glyphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvl {

// The Unicode character a PC screen shows for `byte`; 00h shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose character `code_point` is, the way back through the same
// table: ASCII (controls included) as itself, every other character of the
// table as its byte; nothing for a character outside it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// The UTF-8 bytes of `code_point`.
std::string utf8_encode(char32_t code_point);

// The glyph of `byte` for a terminal that is not UTF-8: ASCII as is, box
// lines as + - |, any other character as ?. Never a control character.
char cp437_to_ascii(std::uint8_t byte);

// The glyph of `byte` as the terminal receives it.
std::string cp437_glyph(std::uint8_t byte, bool utf8);

// A whole text of CP437 bytes, glyph by glyph.
std::string cp437_glyphs(std::string_view text, bool utf8);

}  // namespace kvl
