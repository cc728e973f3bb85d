#include "listbuilder/entry_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "support/fake_system.h"

namespace kvl {
namespace {

constexpr std::size_t kBufferSize = kHostedBufferSizes.listing_read;

// Every entry head a listing yields until at end of listing; "!" marks the
// read that failed on a blanks-only rest.
std::vector<std::string> heads_of(const std::string& listing,
                                  std::size_t buffer_size = kBufferSize) {
  FakeSystem system;
  system.files["DIRS.LST"] = listing;
  std::unique_ptr<File> file = system.open_for_reading("DIRS.LST");
  EntryReader reader(*file, buffer_size);
  std::vector<std::string> heads;
  while (!reader.at_end()) {
    try {
      heads.emplace_back(reader.read_entry().head());
    } catch (const Failure&) {
      heads.emplace_back("!");
      break;
    }
  }
  return heads;
}

struct ReaderCase {
  const char* name;
  std::string listing;
  std::vector<std::string> heads;
};

class EntryReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(EntryReaderTest, YieldsTheEntryHeads) {
  EXPECT_EQ(heads_of(GetParam().listing), GetParam().heads);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Listings, EntryReaderTest,
    ::testing::Values(
        ReaderCase{
            "worked_example", "NEWS     TXT      4096 05-17-94   9:03a\r\n", {"NEWS     TXT"}},
        ReaderCase{"comma_splits",
                   "NEWS     TXT    12,288 05-17-94   9:03a\r\n",
                   {"NEWS     TXT", "288 05-17-94"}},
        ReaderCase{"two_commas", "A,B,C\r\n", {"A", "B", "C"}},
        ReaderCase{"comma_at_start_gives_empty_entry", ",X\r\n", {"", "X"}},
        ReaderCase{"leading_blanks_and_tabs", "  \t NEWS     TXT\r\n", {"NEWS     TXT"}},
        ReaderCase{"trailing_blanks_removed", "ABC ZIP   \r\n", {"ABC ZIP"}},
        ReaderCase{"trailing_tab_stays", "ABC ZIP\t\r\n", {"ABC ZIP\t"}},
        ReaderCase{"blanks_inside_head_then_more", "AB          X\r\n", {"AB          "}},
        ReaderCase{"empty_line_is_an_entry", "\r\nA\r\n", {"", "A"}},
        ReaderCase{"cr_without_lf_ends_entry", "AB\rCD\r\n", {"AB", "CD"}},
        ReaderCase{"lf_alone_ends_nothing", "AB\nCD\nEF\r\n", {"ABCDEF"}},
        ReaderCase{"cr_after_dropped_lf_is_dropped", "AB\n\rCD\r\n", {"ABCD"}},
        ReaderCase{"second_cr_after_lf_ends", "AB\n\r\rCD\r\n", {"AB", "CD"}},
        ReaderCase{"nul_dropped", "N\0EWS     TXT\r\n"s, {"NEWS     TXT"}},
        ReaderCase{"nul_then_quote_is_unquoted", "\0\"Q,R\" X\r\n"s, {"Q", "R\" X"}},
        ReaderCase{
            "quoted_entry_spans_commas_and_lines", "\"A,B\r\nC\" \r\nD\r\n", {"A,B\r\nC", "D"}},
        ReaderCase{"nul_inside_quotes_dropped", "\"A\0B,\0C\"\r\n"s, {"AB,C"}},
        ReaderCase{"quoted_then_comma", "\"AB\" ,CD\r\n", {"AB", "CD"}},
        ReaderCase{"quoted_then_other_byte", "\"AB\"CD\r\n", {"AB", "CD"}},
        ReaderCase{"tab_then_quote", "\t\"A B\" rest\r\n", {"A B"}},
        ReaderCase{"unclosed_quote", "\"ABC", {"ABC"}},
        ReaderCase{"eof_mark_ends_data",
                   "A\r\n\x1A"
                   "B\r\n",
                   {"A"}},
        ReaderCase{"eof_mark_inside_line",
                   "AB\x1A"
                   "CD\r\n",
                   {"AB"}},
        ReaderCase{"last_line_without_crlf", "A\r\nB", {"A", "B"}},
        ReaderCase{"blanks_after_last_line_fail", "A\r\n   ", {"A", "!"}},
        ReaderCase{"blanks_then_eof_mark_fail", "A\r\n  \x1A", {"A", "!"}},
        ReaderCase{"blank_line_in_middle", "A\r\n   \r\nB\r\n", {"A", "", "B"}},
        ReaderCase{
            "long_line_keeps_head", std::string(100000, 'X') + "\r\nB\r\n", {"XXXXXXXXXXXX", "B"}},
        // Past a full head the tail is skipped in bulk; each byte that ends
        // an entry or the data must still stop the skip.
        ReaderCase{"long_tail_then_comma", std::string(20, 'X') + ",B\r\n", {"XXXXXXXXXXXX", "B"}},
        ReaderCase{"long_tail_lf_cr_dropped",
                   std::string(20, 'X') + "\n\rY\r\nB\r\n",
                   {"XXXXXXXXXXXX", "B"}},
        ReaderCase{"long_tail_eof_mark",
                   std::string(20, 'X') + "\x1A"
                                          ",B\r\n",
                   {"XXXXXXXXXXXX"}},
        // Data ends at the mark even when the buffer is refilled after it.
        ReaderCase{"eof_mark_then_more_than_a_buffer",
                   "A\r\n\x1A" + std::string(kBufferSize + 50000, 'B') + "\r\nC        ZIP\r\n",
                   {"A"}},
        ReaderCase{"tail_across_buffers",
                   "NEWS     TXT" + std::string(kBufferSize, 'Y') + ",B\r\n",
                   {"NEWS     TXT", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Short entries are read straight from the buffer; one whose CR is the
// last byte read must still take the LF at the start of the next read, so
// the empty line after it stays an entry of its own: at the end of a pass's
// first read (shorter than the hosted buffer) and of a full small buffer.
TEST(EntryReader, CrAtTheEndOfAReadTakesTheNextLf) {
  for (std::size_t buffer : {kBufferSize, std::size_t{4096}}) {
    const std::size_t first_read = std::min(buffer, EntryReader::kFirstRead);
    const std::size_t lines = (first_read - 2) / 3;
    std::string listing = "\r\n";
    for (std::size_t i = 0; i < lines; ++i) listing += "A\r\n";
    const std::string last(first_read - 1 - listing.size(), 'B');  // the read ends at its CR
    listing += last + "\r\n\r\nC\r\n";
    ASSERT_EQ(listing[first_read - 1], '\r');
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), lines, "A");
    expected.insert(expected.end(), {last, "", "C"});
    EXPECT_EQ(heads_of(listing, buffer), expected) << buffer;
  }
}

// A large listing reads alike through reads of growing size; a pass of
// 1,000 entries takes one small read, and a pass started over starts small
// again.
TEST(EntryReader, ReadsGrowUpToTheBuffer) {
  std::string listing;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {  // 820 KB: reads of 64, 128, 256, 256 and 116 KB
    std::string name = "N" + std::to_string(1000000 + i);
    listing += name + " TXT      4096 05-17-94   9:03a\r\n";
    expected.push_back(name + " TXT");
  }
  EXPECT_EQ(heads_of(listing), expected);

  FakeSystem system;
  system.files["DIRS.LST"] = listing;
  std::unique_ptr<File> file = system.open_for_reading("DIRS.LST");
  EntryReader reader(*file, kBufferSize);
  for (int i = 0; i < 1000; ++i) reader.read_entry();  // a pass: 41 KB
  EXPECT_EQ(system.largest_read_asked, EntryReader::kFirstRead);
  for (int i = 0; i < 9000; ++i) reader.read_entry();  // into the third read
  EXPECT_EQ(system.largest_read_asked, kBufferSize);

  FakeSystem next_pass;
  next_pass.files["DIRS.LST"] = listing;
  std::unique_ptr<File> again = next_pass.open_for_reading("DIRS.LST");
  reader.start_over(*again);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(reader.read_entry().head(), expected[i]);
  EXPECT_EQ(next_pass.largest_read_asked, EntryReader::kFirstRead);
}

// Around the length up to which an entry's end is looked for in one sweep,
// a line reads the same: its head, without the blanks that only blanks follow.
TEST(EntryReader, LinesAroundTheSweepLengthReadAlike) {
  for (std::size_t length : {250u, 255u, 256u, 257u, 300u}) {
    const std::string blanks(length - 3, ' ');
    EXPECT_EQ(heads_of("AB" + blanks + "X\r\nZ\r\n"),
              (std::vector<std::string>{"AB          ", "Z"}))
        << length;
    EXPECT_EQ(heads_of("AB" + blanks + " \r\nZ\r\n"), (std::vector<std::string>{"AB", "Z"}))
        << length;
    EXPECT_EQ(heads_of("AB" + blanks + "\n\rX\r\nZ\r\n"),
              (std::vector<std::string>{"AB          ", "Z"}))
        << length;
  }
}

// An LF ends no entry: a listing of LF-ended lines is one long line, read
// alike at every buffer size, the CR, comma and end mark after thousands
// of LFs still found (each line's LF stops the bulk skip).
TEST(EntryReader, LfEndedLinesReadAsOneLongLine) {
  std::string listing;
  for (int i = 0; i < 20000; ++i) listing += "NEWS     TXT      4096 05-17-94   9:03a\n";
  listing += ",B\r\n";
  for (int i = 0; i < 20000; ++i) listing += "X\n";
  listing += ",C\r\n";
  for (int i = 0; i < 20000; ++i) listing += "Y\n";
  listing += "\x1A,D\r\n";
  const std::vector<std::string> expected = {"NEWS     TXT", "B", "XXXXXXXXXXXX", "C",
                                             "YYYYYYYYYYYY"};
  for (std::size_t buffer : {kBufferSize, std::size_t{4096}, std::size_t{61}}) {
    EXPECT_EQ(heads_of(listing, buffer), expected) << buffer;
  }
}

TEST(EntryReader, EmptyListingFailsAtFirstRead) {
  FakeSystem system;
  for (std::string listing : {""s,
                              "\x1A"
                              "ABC"s,
                              "    "s}) {
    system.files["DIRS.LST"] = listing;
    std::unique_ptr<File> file = system.open_for_reading("DIRS.LST");
    EntryReader reader(*file, kBufferSize);
    EXPECT_THROW(reader.read_entry(), Failure) << listing;
  }
}

struct PartsCase {
  std::string entry;
  std::string columns;
  std::string name;
  std::string extension;
};

// The passes share one reader: each starts over on a file of its own, and
// nothing of the last one's buffer, end of data or searches is left.
TEST(EntryReader, StartsOverOnAnotherFile) {
  FakeSystem system;
  system.files["FIRST.LST"] = "LONG     ZIP\r\nOTHER    ARJ\r\nLAST     GIF\x1A";
  system.files["SECOND.LST"] = "B        TXT\r\n";
  std::unique_ptr<File> first = system.open_for_reading("FIRST.LST");
  EntryReader reader(*first, kBufferSize);
  EXPECT_EQ(reader.read_entry().head(), "LONG     ZIP");
  EXPECT_EQ(reader.read_entry().head(), "OTHER    ARJ");
  EXPECT_EQ(reader.read_entry().head(), "LAST     GIF");
  EXPECT_TRUE(reader.at_end());
  std::unique_ptr<File> second = system.open_for_reading("SECOND.LST");
  reader.start_over(*second);
  ASSERT_FALSE(reader.at_end());
  EXPECT_EQ(reader.read_entry().head(), "B        TXT");
  EXPECT_TRUE(reader.at_end());
}

TEST(ListingEntry, Parts) {
  const PartsCase cases[] = {
      {"NEWS     TXT", "TXT", "NEWS", "TXT"},
      {"ABC ZIP", "ZIP", "ABC ZIP", "ZIP"},
      {"ABCDEARJ", "ARJ", "ABCDEARJ", "EARJ"},
      {"ABCDEFGHITXT", "TXT", "ABCDEFGH", "ITXT"},
      {"MY FILE  TXT", "TXT", "MY FILE", "TXT"},
      {"AB", "AB", "AB", "AB"},
      {"", "", "", ""},
  };
  for (const PartsCase& c : cases) {
    ListingEntry entry;
    for (char ch : c.entry) entry.append(ch);
    EXPECT_EQ(entry.extension_columns(), c.columns) << c.entry;
    EXPECT_EQ(entry.name_part(), c.name) << c.entry;
    EXPECT_EQ(entry.extension_part(), c.extension) << c.entry;
  }
}

}  // namespace
}  // namespace kvl
