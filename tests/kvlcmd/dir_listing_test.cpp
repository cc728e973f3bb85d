/*
 * Pins the text of a DOS-style listing byte by byte: entry lines, header, footer and the directory
 * name shown in the header. Each piece is appended to a string and compared whole, because a
 * reader finds names and extensions by column. Dates come out in local time, so the tests that
 * print them set the time zone first.
 */
#include "kvlcmd/dir_listing.h"

#include <gtest/gtest.h>

#include "support/time_zone.h"

namespace kvl {
namespace {

std::string line_of(const DosEntry& entry) {
  std::string out;
  append_entry_line(out, entry);
  return out;
}

TEST(DirListing, EntryLineColumns) {
  use_time_zone("UTC0");
  const std::int64_t may94 = 769165380;  // 1994-05-17 09:03 UTC
  struct Case {
    DosEntry entry;
    std::string line;
  };
  // Name, blank and extension take 12 columns and the size 10 more, right-aligned: "NEWS     TXT"
  // is followed by six blanks and 4096. The dots of "." and ".." are names, not the start of an
  // extension.
  const Case cases[] = {
      {{".", true, 0, may94}, ".            <DIR>     05-17-94   9:03a\r\n"},
      {{"..", true, 0, may94}, "..           <DIR>     05-17-94   9:03a\r\n"},
      {{"NEWS.TXT", false, 4096, may94}, "NEWS     TXT      4096 05-17-94   9:03a\r\n"},
      {{"README", false, 12288, 1793636100}, "README           12288 11-02-26   4:15p\r\n"},
      {{"OLD.ARJ", true, 0, may94}, "OLD      ARJ <DIR>     05-17-94   9:03a\r\n"},
      {{"ABCDEFGH.XYZ", false, 0, may94}, "ABCDEFGH XYZ         0 05-17-94   9:03a\r\n"},
      {{"A.B", false, 9999999999, may94}, "A        B  9999999999 05-17-94   9:03a\r\n"},
      // A size wider than its field widens it, as printf's %10llu would: the
      // extension columns stay where the reader looks for them.
      {{"BIG.DAT", false, 12345678901, may94}, "BIG      DAT12345678901 05-17-94   9:03a\r\n"},
      {{"MAX", false, UINT64_MAX, may94}, "MAX         18446744073709551615 05-17-94   9:03a\r\n"},
      // Midnight is 12a, noon 12p, and 23:07 is 11:07p.
      {{"MIDNIGHT", false, 1, 946684800}, "MIDNIGHT             1 01-01-00  12:00a\r\n"},
      {{"NOON", false, 1, 946645140}, "NOON                 1 12-31-99  12:59p\r\n"},
      {{"LATE", false, 1, 1797980820}, "LATE                 1 12-22-26  11:07p\r\n"},
      {{"EARLY", false, 1, 315570600}, "EARLY                1 01-01-80  10:30a\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.entry), c.line) << c.entry.name;
  // The same lines from the times of one listing, which keep the last
  // conversion: each time that differs from the one before is its own.
  EntryTimes times;
  // One EntryTimes serves all the cases in turn, so a conversion wrongly kept from the entry
  // before would show up as a wrong date or time here.
  for (const Case& c : cases) {
    std::string out;
    append_entry_line(out, c.entry, times);
    EXPECT_EQ(out, c.line) << c.entry.name << " in one listing";
  }
}

// EST5 is five hours behind UTC, so 9:03a becomes 4:03a on the same day.
TEST(DirListing, TimesAreLocal) {
  use_time_zone("EST5");
  EXPECT_EQ(line_of({"NEWS.TXT", false, 1, 769165380}),
            "NEWS     TXT         1 05-17-94   4:03a\r\n");
  // The expectation above doesn't end the test when it fails, so the zone is put back either way.
  use_time_zone("UTC0");
}

TEST(DirListing, HeaderAndFooter) {
  std::string out;
  append_header(out, 'C', "C:\\PCB\\PCBUTIL");
  append_footer(out, 4, 16384, 123456789);
  EXPECT_EQ(out,
            "\r\n"
            " Volume in drive C has no label\r\n"
            " Directory of C:\\PCB\\PCBUTIL\r\n"
            "\r\n"
            "        4 file(s)      16384 bytes\r\n"
            "                   123456789 bytes free\r\n");

  out.clear();
  append_header(out, 'D', "D:\\", "KVL DISK");
  EXPECT_EQ(out, "\r\n Volume in drive D is KVL DISK\r\n Directory of D:\\\r\n\r\n");

  out.clear();
  // The count has 9 columns and the byte total 11. Ten and twelve digits widen them instead of
  // being cut, and the total then touches "file(s)". The free bytes have 28 columns, enough for
  // the 20 digits of UINT64_MAX.
  append_footer(out, 1234567890, 123456789012, UINT64_MAX);
  EXPECT_EQ(out,
            "1234567890 file(s)123456789012 bytes\r\n"
            "        18446744073709551615 bytes free\r\n");
  out.clear();
  append_footer(out, 0, 0, 0);
  EXPECT_EQ(out,
            "        0 file(s)          0 bytes\r\n"
            "                           0 bytes free\r\n");
}

TEST(DirListing, HeaderDirectoryHidesWhatTheReaderWouldTakeApart) {
  EXPECT_EQ(header_directory("C:\\PCB\\PCBUTIL"), "C:\\PCB\\PCBUTIL");
  EXPECT_EQ(header_directory("C:/PCB/X"), "C:\\PCB\\X");
  // Each comma, quote, control byte and DEL becomes one underscore, so the length stays the same:
  // the five bytes between C and D give five underscores. Bytes from 0x80 up pass unchanged.
  EXPECT_EQ(header_directory("C:\\A,B\"C\x01\x1A\x1F\x7F\tD\x80\xFF"), "C:\\A_B_C_____D\x80\xFF");
  // The explicit length of 6 keeps the NUL and the B after it; a plain literal would end at the
  // NUL.
  EXPECT_EQ(header_directory(std::string("C:\\A\0B", 6)), "C:\\A_B");
  EXPECT_EQ(header_directory("C:\\A B ~!#$%&'()-@^_`{}"), "C:\\A B ~!#$%&'()-@^_`{}");
}

}  // namespace
}  // namespace kvl
