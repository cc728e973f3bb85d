// Crafted listings through the stand-in interpreter (COMSPEC=STANDIN.COM):
// each run's list file must be what the type passes make of the listing
// on the host, the telling bytes sitting at the 64 KiB mark, where a 16-bit
// count or offset would wrap, and inside a buffer, where the DOS build's own
// string functions find them; and the interpreter tail arrives byte for
// byte.

#include <gtest/gtest.h>

#include "dosbox_session.h"
#include "expected_list.h"
#include "long_path.h"

namespace kvl {
namespace {

constexpr std::size_t k64K = 65536;

// Listing lines that no pass selects, `size` bytes each with their CR LF.
std::string filler_lines(std::size_t total, std::size_t size = 80) {
  std::string lines;
  for (int n = 0; lines.size() + size <= total; ++n) {
    std::string line = "FILL" + std::to_string(10000 + n).substr(1) + " DOC";
    line.resize(size - 2, ' ');
    lines += line + "\r\n";
  }
  return lines;
}

// Filler up to exactly `offset` bytes: whole lines, then one line cut to fit.
std::string filler_to(std::size_t offset) {
  std::string lines = filler_lines(offset - 100);
  std::string last = "PAD      DOC";
  last.resize(offset - lines.size() - 2, ' ');
  return lines + last + "\r\n";
}

struct Case {
  const char* name;
  std::string listing;
  const char* must_hold;  // a path line the list file has, so no case passes empty
};

std::vector<Case> cases() {
  std::vector<Case> all;
  // An entry that begins just before the mark, its extension after it.
  all.push_back({"STRADDLE", filler_to(k64K - 6) + "NEWS     TXT      4096 12-24-26  9:00p\r\n",
                 "\\NEWS.TXT\r\n"});
  // The data ends at a 1Ah at the mark: nothing after it is read.
  all.push_back({"EOFMARK", filler_to(k64K - 14) + "LAST     TXT\r\n" + "\x1A" + "AFTER    TXT\r\n",
                 "\\LAST.TXT\r\n"});
  // A CR at 65535 and its LF at 65536.
  {
    std::string listing = filler_to(k64K - 14) + "CRLF     ZIP";
    listing += "\r\nNEXT     ARJ\r\n";
    all.push_back({"CRLFMARK", listing, "\\NEXT.ARJ\r\n"});
  }
  // One line longer than 64 KiB: only its head counts.
  all.push_back({"LONGLINE", "LONGLINE TXT" + std::string(70000, 'x') + "\r\nNEXT     ZIP\r\n",
                 "\\LONGLINE.TXT\r\n"});
  // The 1,000th entry lies beyond the mark; the 1,001st, a match, is left
  // out (errorlevel 3).
  all.push_back({"THOUSAND", filler_lines(999 * 70, 70) + "LAST     GIF\r\nOVER     GIF\r\n",
                 "\\LAST.GIF\r\n"});
  // A comma, a quote and NUL bytes at the mark.
  all.push_back(
      {"COMMA", filler_to(k64K - 12) + "NAME     TX,ABCDEFGHILZH\r\n", "\\ABCDEFGH.ILZH\r\n"});
  all.push_back({"QUOTED", filler_to(k64K - 3) + "\"QU\r\nTE   ARJ\"\r\n", "\\QU\r\nTE.ARJ\r\n"});
  {
    std::string listing = filler_to(k64K - 4) + "NUL";
    listing += std::string("\0\0", 2) + "     GIF\r\n";
    all.push_back({"NULBYTES", listing, "\\NUL.GIF\r\n"});
  }
  // The same telling bytes well inside one buffer, where the common entry
  // is read straight from it: a NUL, an LF before a CR (both dropped, so the
  // next line belongs to the entry), a comma, a 1Ah.
  {
    std::string listing = "FIRST    DOC\r\nNUL";
    listing += std::string("\0\0", 2) + "     GIF\r\n";
    listing += "SPLIT    ZIP\n\rSWALLOW  TXT\r\nNAME     TX,ABCDEFGHILZH\r\nLAST     ARJ\r\n";
    listing +=
        "\x1A"
        "AFTER    TXT\r\n";
    all.push_back({"MIDBUF", listing, "\\NUL.GIF\r\n"});
  }
  return all;
}

TEST(CraftedListing, ListFilesAndInterpreterTails) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  DosboxSession session;
  session.install();
  std::string batch = "@echo off\nset COMSPEC=C:\\STANDIN.COM\n";
  const std::vector<Case> all = cases();
  for (const Case& c : all) {
    session.mkdir(c.name);
    session.write(std::string(c.name) + "\\LISTING.IN", c.listing);
    batch += std::string("cd \\") + c.name + "\n" +
             with_status(std::string("C:\\KVL.COM C:\\") + c.name + " >OUT.TXT",
                         std::string("C:\\") + c.name + ".ST");
  }
  // The longest tail that fits with its CR, 126 bytes (a target path of
  // 109), and a target path of 110, whose tail of 127 would leave its CR
  // outside the child's PSP: refused before anything starts.
  const std::string long_path = path_of_length(109);
  const std::string too_long = path_of_length(110);
  for (const char* directory : {"PCB", "PCBX", "LONG", "TOOLONG"}) session.mkdir(directory);
  session.write("LONG\\LISTING.IN", "LONG     TXT\r\n");
  session.write("TOOLONG\\LISTING.IN", "LONG     TXT\r\n");
  session.write("TOOLONG\\DIRS.LST", "kept by an earlier run");
  batch += "cd \\LONG\n" + with_status("C:\\KVL.COM " + long_path + " >OUT.TXT", "C:\\LONG.ST");
  batch +=
      "cd \\TOOLONG\n" + with_status("C:\\KVL.COM " + too_long + " >OUT.TXT", "C:\\TOOLONG.ST");
  session.run(batch + "set COMSPEC=Z:\\COMMAND.COM\ncd \\\n");

  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    const std::string target = std::string("C:\\") + c.name;
    const TypePassResult expected = type_passes_over(c.listing, target);
    ASSERT_FALSE(expected.failed);
    ASSERT_NE(expected.list_file.find(target + c.must_hold), std::string::npos);
    EXPECT_EQ(status_in(session, std::string(c.name) + ".ST"), expected.left_out ? "3+" : "0");
    EXPECT_EQ(session.read(std::string(c.name) + "\\DIRS.KVL"), expected.list_file);
    const std::string command = "/C DIR " + target + " >DIRS.LST";
    EXPECT_EQ(session.read(std::string(c.name) + "\\TAIL.BIN"),
              std::string(1, static_cast<char>(command.size())) + command + "\r");
  }

  EXPECT_EQ(status_in(session, "LONG.ST"), "0");
  const std::string long_command = "/C DIR " + long_path + " >DIRS.LST";
  ASSERT_EQ(long_command.size(), 126u);
  ASSERT_EQ(long_path.size(), 109u);
  EXPECT_EQ(session.read("LONG\\TAIL.BIN"), "\x7E" + long_command + "\r");
  EXPECT_EQ(session.read("LONG\\DIRS.KVL"), long_path + "\\LONG.TXT\r\n");

  EXPECT_EQ(status_in(session, "TOOLONG.ST"), "1");
  ASSERT_EQ(too_long.size(), 110u);
  EXPECT_FALSE(session.exists("TOOLONG\\TAIL.BIN")) << "the interpreter never ran";
  EXPECT_FALSE(session.exists("TOOLONG\\DIRS.KVL"));
  EXPECT_EQ(session.read("TOOLONG\\DIRS.LST"), "kept by an earlier run");
}

}  // namespace
}  // namespace kvl
