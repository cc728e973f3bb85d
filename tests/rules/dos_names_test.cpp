/*
 * Tables of inputs and expected results pin down which strings pass as 8+3 names, the blank-padded
 * key a name becomes, how patterns match and how names sort. Patterns are matched against the
 * output of name_key and not the raw name, so a change to the key's form also shows up in the
 * wildcard and order cases.
 */
#include "rules/dos_names.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

// Length counts bytes, and bytes from 80h up are accepted, so the UTF-8 "CAF\xC3\xA9" passes as
// five. A dot needs something on both sides of it.
TEST(DosNames, EightThreeCheck) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"README", true},     {"news.txt", true},     {"ABCDEFGH.XYZ", true}, {"A", true},
      {"!#$%&'()", true},   {"-@^_`{}~.~_-", true}, {"CAF\xC3\xA9", true},  {"\xFF.\x80", true},
      {"ABCDEFGHI", false}, {"A.XYZW", false},      {"A.", false},          {".TXT", false},
      {"", false},          {"A.B.C", false},       {"WITH SP", false},     {"A+B", false},
      {"A,B", false},       {"A[1]", false},        {"A=B", false},         {"A;B", false},
      {"A\"B", false},      {"TAB\tX", false},      {"A*", false},          {"A?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_dos_name(c.name), c.valid) << c.name;
}

// A part that is absent counts as blank: "*.*" takes README although it has no dot, while "*"
// alone asks for a blank extension and so refuses NEWS.TXT.
TEST(DosNames, WildcardsMatchNameAndExtensionSeparately) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "NEWS.TXT", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "NEWS.TXT", false},
      {"*", ".", true},
      {"*.", "README", true},
      {"*.", "NEWS.TXT", false},
      {"*.TXT", "NEWS.TXT", true},
      {"*.TXT", "NEWS.TX", false},
      {"*.TXT", "TXT", false},
      {"*.T*", "A.TXT", true},
      {"*.T*", "A.T", true},
      {"*.T*", "A", false},
      {"N?WS.TXT", "NEWS.TXT", true},
      {"N?WS.TXT", "NWS.TXT", false},
      // "?" also matches the end of its part.
      {"NEWS?.TXT", "NEWS.TXT", true},
      {"????????.???", "A.B", true},
      {"??", "A", true},
      {"??", "ABC", false},
      {"?", ".", true},
      {"?", "..", false},
      {"A*", "ABCDEFGH", true},
      {"A*", "BA", false},
      {"*A", "BA", true},
      // "*" ends its part: what follows it in the part is ignored.
      {"A*Z.TXT", "ABC.TXT", true},
      {"*.*X", "A.B", true},
      // Characters beyond 8 and 3 are dropped, as DOS drops them.
      {"ABCDEFGHIJ*", "ABCDEFGH", true},
      {"*.TXTX", "A.TXT", true},
      {"news.t?t", "NEWS.TXT", true},
      {"?.?", "A", true},
      {"?.?", "A.B", true},
      {"?.?", "AB", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosPattern(c.pattern).matches(name_key(c.name)), c.match)
        << c.pattern << " x " << c.name;
  }
}

// The 8+3 form that names are matched and sorted in.
TEST(DosNames, KeyForms) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"NEWS.TXT", "NEWS    TXT"},
      {"README", "README     "},
      {".", ".          "},
      {"..", "..         "},
      {"A.B.C", "A       B.C"},
      {"ABCDEFGHIJ", "ABCDEFGH   "},
      {"ABCDEFGH.ABCD", "ABCDEFGHABC"},
      {".ZIP", "        ZIP"},
      {"", "           "},
      {"A.", "A          "},
  };
  for (const auto& c : cases) {
    const NameKey key = name_key(c.name);
    EXPECT_EQ(std::string(key.begin(), key.end()), c.key) << c.name;
  }
}

// Search order: bytes taken as unsigned, so 80h-FFh come after ASCII.
TEST(DosNames, KeysCompareInSearchOrder) {
  // A.ZIP sorts before AB because the keys differ first at their second byte, where the blank that
  // pads A (20h) is below B (42h). A signed comparison would put the last three names first.
  const char* ordered[] = {"A", "A.ZIP", "AB", "Z.ZIP", "~", "\x82", "\xA4.ZIP", "\xFF"};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(name_key(ordered[i - 1]), name_key(ordered[i])) << ordered[i];
  }
}

// Bytes from 80h up must pass unchanged, since in UTF-8 they are pieces of a character. The last
// case guards against taking a prefix as equal.
TEST(DosNames, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(upper_ascii("news.txt"), "NEWS.TXT");
  EXPECT_EQ(upper_ascii("caf\xC3\xA9"), "CAF\xC3\xA9");
  EXPECT_TRUE(equal_without_case("Dirs.Lst", "DIRS.LST"));
  EXPECT_FALSE(equal_without_case("\xE9", "\xC9"));
  EXPECT_FALSE(equal_without_case("DIRS.LS", "DIRS.LST"));
}

}  // namespace
}  // namespace kvl
