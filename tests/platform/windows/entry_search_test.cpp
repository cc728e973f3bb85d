// The DOS view of a Windows host: DOS names (own 8.3 name, else the short
// name), hidden and system attributes, dots, wildcards, drives.

#include "platform/windows/entry_search.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_system.h"
#include "rules/dos_names.h"
#include "scratch_directory.h"
#include "support/entries.h"

namespace kvl {
namespace {

using EntrySearch = ScratchDirectory;

// The host picks the short names, so the test asks for them through short_name instead of spelling
// them out. Names that already fit 8.3 are expected in upper case: "news.txt" becomes NEWS.TXT.
TEST_F(EntrySearch, OwnNameWhenItIsEightThreeElseTheShortName) {
  file(L"news.txt", "1234");
  file(L"README");
  file(L"Long Name File.zip");
  file(L"verylongname.txt");
  // A directory with a file's extension, so that is_directory can't be guessed from the name.
  directory(L"sub.zip");
  WindowsSystem system;
  std::vector<DosEntry> entries = find_all_entries(system, relative({"*.*"}));
  std::vector<std::string> expected = {".",
                                       "..",
                                       "NEWS.TXT",
                                       "README",
                                       "SUB.ZIP",
                                       short_name(L"Long Name File.zip"),
                                       short_name(L"verylongname.txt")};
  // Where the two short names fall depends on what the host chose, so the expected tail is sorted
  // by name_key, the key for search order. The sort starts at the third element because the dot
  // entries stay in front.
  std::sort(expected.begin() + 2, expected.end(),
            [](const std::string& a, const std::string& b) { return name_key(a) < name_key(b); });
  EXPECT_EQ(names_of(entries), expected);
  for (const DosEntry& entry : entries) {
    EXPECT_EQ(entry.is_directory,
              entry.name == "." || entry.name == ".." || entry.name == "SUB.ZIP")
        << entry.name;
    if (entry.name == "NEWS.TXT") {
      EXPECT_EQ(entry.size, 4u);
    }
  }
}

// Looks for the entries twice, by wildcard and then by exact name, since the attributes must hide
// them in both kinds of search.
TEST_F(EntrySearch, HiddenAndSystemEntriesAreNeverMatched) {
  file(L"SHOWN.TXT");
  file(L"HIDDEN.TXT");
  file(L"SYSTEM.TXT");
  directory(L"SECRET");
  attributes(L"HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN);
  attributes(L"SYSTEM.TXT", FILE_ATTRIBUTE_SYSTEM);
  attributes(L"SECRET", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  WindowsSystem system;
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.*"}))),
            (std::vector<std::string>{".", "..", "SHOWN.TXT"}));
  for (const char* name : {"HIDDEN.TXT", "SYSTEM.TXT", "SECRET"}) {
    EXPECT_TRUE(find_all_entries(system, relative({name})).empty()) << name;
  }
  // A read-only file is an ordinary one.
  attributes(L"SHOWN.TXT", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(names_of(find_all_entries(system, relative({"SHOWN.TXT"}))),
            std::vector<std::string>{"SHOWN.TXT"});
}

// The files are near misses of one another, so a pattern that takes one too many or one too few
// changes the list. Each expected list is also in search order, which the comparison checks too.
TEST_F(EntrySearch, WildcardsByDosRulesOnDosNames) {
  for (const wchar_t* name : {L"NEWS.TXT", L"NEWT.TXT", L"NEW.TXT", L"NEWS", L"NEWS.TX", L"A.ZIP"})
    file(name);
  file(L"Another Long Name.txt");
  const std::string long_short = short_name(L"Another Long Name.txt");
  WindowsSystem system;
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // A '?' at the end of the base name may match nothing, so NEW?.TXT takes NEW.TXT as well as
  // NEWS.TXT. NEWS.* takes NEWS, which has no extension, and "*." takes only names without one,
  // the dot entries among them.
  const Case cases[] = {
      {"NEW?.TXT", {"NEW.TXT", "NEWS.TXT", "NEWT.TXT"}},
      {"NEWS.*", {"NEWS", "NEWS.TX", "NEWS.TXT"}},
      {"*.ZIP", {"A.ZIP"}},
      {"NEWS", {"NEWS"}},
      {"*.", {".", "..", "NEWS"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(find_all_entries(system, relative({c.pattern}))), c.names) << c.pattern;
  }
  // The long name is matched through its DOS name only.
  std::vector<std::string> txt = names_of(find_all_entries(system, relative({"*.TXT"})));
  // Only membership is checked, because the place of the short name among the other TXT files is
  // up to the host.
  EXPECT_NE(std::find(txt.begin(), txt.end(), long_short), txt.end());
}

// Search order takes each byte as unsigned: 80h-FFh after every ASCII byte.
TEST_F(EntrySearch, NamesWithHighBytesComeAfterAscii) {
  // The two accented letters come back as the single bytes 82h and A4h. As signed characters these
  // would be negative (82h is -126) and sort before "A.ZIP". The extension is put in upper case,
  // while A4h is still the small letter.
  for (const wchar_t* name : {L"\u00F1.zip", L"Z.ZIP", L"A.ZIP", L"\u00E9"}) file(name);
  WindowsSystem system;
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.*"}))),
            (std::vector<std::string>{".", "..", "A.ZIP", "Z.ZIP", "\x82", "\xA4.ZIP"}));
}

// A directory on the way is named with or without blanks (and a closing
// dot) at its end, as the host names the last component: one that a search
// finds is the one listed.
TEST_F(EntrySearch, TrailingBlanksOfADirectoryOnTheWay) {
  directory(L"DATA");
  file(L"DATA\\IN.TXT");
  WindowsSystem system;
  for (const char* typed : {"DATA ", "DATA  ", "DATA.", "DATA. "}) {
    EXPECT_EQ(names_of(find_all_entries(system, relative({typed}))),
              std::vector<std::string>{"DATA"})
        << typed;
    // IN.TXT can be listed only if the typed spelling led into DATA itself.
    EXPECT_EQ(names_of(find_all_entries(system, relative({typed, "*.*"}))),
              (std::vector<std::string>{".", "..", "IN.TXT"}))
        << typed;
  }
}

// Both spellings must lead to the same single entry under its DOS name, and both must also work as
// a directory on the way to a further search.
TEST_F(EntrySearch, OneNameByItsLongOrShortSpellingShowsTheDosName) {
  directory(L"Program Data");
  file(L"Program Data\\inner.txt");
  const std::string dos = short_name(L"Program Data");
  WindowsSystem system;
  for (const std::string& typed : {std::string("PROGRAM DATA"), dos}) {
    std::vector<DosEntry> entries = find_all_entries(system, relative({typed}));
    ASSERT_EQ(entries.size(), 1u) << typed;
    EXPECT_EQ(entries[0].name, dos);
    EXPECT_TRUE(entries[0].is_directory);
    EXPECT_EQ(names_of(find_all_entries(system, relative({typed, "*.*"}))),
              (std::vector<std::string>{".", "..", "INNER.TXT"}));
  }
  // A missing directory on the way, or a file standing where a directory is needed, gives an empty
  // result and not an exception.
  EXPECT_TRUE(find_all_entries(system, relative({"MISSING", "*.*"})).empty());
  EXPECT_TRUE(find_all_entries(system, relative({"PROGRAM DATA", "INNER.TXT", "*.*"})).empty());
}

// The second argument of relative() counts the levels to climb. From A\B, two levels reach the
// scratch directory with TOP.TXT, and one level reaches A, whose only entry besides the dots is B.
TEST_F(EntrySearch, ParentsClimbFromTheWorkingDirectory) {
  directory(L"A\\B");
  file(L"TOP.TXT");
  std::filesystem::current_path(path(L"A\\B"));
  WindowsSystem system;
  EXPECT_EQ(names_of(find_all_entries(system, relative({"TOP.TXT"}, 2))),
            std::vector<std::string>{"TOP.TXT"});
  EXPECT_EQ(names_of(find_all_entries(system, relative({"*.*"}, 1))),
            (std::vector<std::string>{".", "..", "B"}));
}

TEST_F(EntrySearch, ADriveRootHasNoDotsAndAMissingDriveNothing) {
  WindowsSystem system;
  // The leading true makes the path start at the root, where relative() passes false; the drive
  // letter is set separately.
  SearchPath root{true, 0, {"*.*"}};
  root.drive = 'C';
  std::vector<std::string> names = names_of(find_all_entries(system, root));
  // Needs at least one visible entry in the root of C:, and guards the names[0] below.
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names[0], ".");
  EXPECT_EQ(std::find(names.begin(), names.end(), ".."), names.end());

  // Bit 0 of the mask stands for A:, bit 25 for Z:. The loop goes down from Z past the letters in
  // use; if it ends at A, the assertion still checks that A is free.
  const DWORD drives = ::GetLogicalDrives();
  char missing = 'Z';
  while (missing > 'A' && (drives & (1u << (missing - 'A')))) --missing;
  ASSERT_FALSE(drives & (1u << (missing - 'A')));
  // Only the letter changes, so the same search that found entries on C: must now find none. The
  // other two calls report the missing drive by an empty optional and by zero.
  root.drive = missing;
  EXPECT_TRUE(find_all_entries(system, root).empty());
  EXPECT_EQ(system.current_directory(missing), std::nullopt);
  EXPECT_EQ(system.free_space(root), 0u);
}

TEST_F(EntrySearch, FreeSpaceOfTheDirectorySearched) {
  directory(L"SUB");
  WindowsSystem system;
  // The last component is the search pattern, so the space asked for is that of SUB.
  const std::uint64_t free = system.free_space(relative({"SUB", "*.*"}));
  EXPECT_GT(free, 0u);
  // The smaller value is taken from the larger because an unsigned difference would wrap below
  // zero. The margin, 64 shifted left by 20, is 67,108,864 bytes.
  const std::uint64_t available = std::filesystem::space(root_).available;
  // Both read the same disk; other processes may write meanwhile.
  EXPECT_LT(free > available ? free - available : available - free, std::uint64_t{64} << 20);
}

}  // namespace
}  // namespace kvl
