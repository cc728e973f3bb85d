#include "rules/cp437.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(Cp437Test, TableSpotChecks) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x5C, U'\\'},
      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB3, U'\u2502'},
      {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC4, U'\u2500'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (auto [byte, expected] : cases) {
    EXPECT_EQ(cp437_to_unicode(byte), expected) << int(byte);
  }
}

TEST(Cp437Test, Utf8Encoding) {
  EXPECT_EQ(utf8_encode(U'A'), "A");
  EXPECT_EQ(utf8_encode(U'\u00C7'), "\xC3\x87");
  EXPECT_EQ(utf8_encode(U'\u250C'), "\xE2\x94\x8C");
  EXPECT_EQ(utf8_encode(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(cp437_glyphs("\xDA\xC4"
                         "A",
                         true),
            "\xE2\x94\x8C\xE2\x94\x80"
            "A");
}

TEST(Cp437Test, AsciiFallback) {
  const std::pair<std::uint8_t, char> cases[] = {
      {0xDA, '+'}, {0xC4, '-'}, {0xBF, '+'}, {0xB3, '|'}, {0xC0, '+'}, {0xD9, '+'}, {0xCD, '-'},
      {0xBA, '|'}, {0xC5, '+'}, {0xB0, '?'}, {0xDB, '?'}, {0x81, '?'}, {0x1B, '?'}, {0x07, '?'},
      {0x7F, '?'}, {0x00, ' '}, {0x41, 'A'}, {0x7E, '~'}, {0xFF, ' '},  // a no-break space, blank
                                                                        // on the screen
  };
  for (auto [byte, expected] : cases) EXPECT_EQ(cp437_to_ascii(byte), expected) << int(byte);
}

// Whatever byte a target path holds, no control character reaches the
// terminal, C1 controls included.
TEST(Cp437Test, NoByteBecomesAControl) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const char ascii = cp437_to_ascii(b);
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << byte;
    const char32_t code = cp437_to_unicode(b);
    EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code < 0xA0)) << byte;
    for (char c : cp437_glyph(b, true)) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << byte;
    }
  }
}

// Host names come back to bytes through the same table: every byte but
// 00h (a blank on the screen) round-trips, ASCII controls stay themselves,
// and a character the table lacks has no byte.
TEST(Cp437Test, WayBackThroughTheTable) {
  for (int byte = 1; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(b)), b) << byte;
  }
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  EXPECT_EQ(unicode_to_cp437(U'\t'), 0x09);
  EXPECT_EQ(unicode_to_cp437(U'\x7F'), 0x7F);
  for (char32_t outside : {U'\u0100', U'\u00C0', U'\u20AC', U'\U0001F600', U'\x85'}) {
    EXPECT_EQ(unicode_to_cp437(outside), std::nullopt) << std::hex << unsigned(outside);
  }
}

}  // namespace
}  // namespace kvl
