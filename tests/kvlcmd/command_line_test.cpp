#include "kvlcmd/command_line.h"

#include <gtest/gtest.h>

#include "rules/command_tail.h"

namespace kvl {
namespace {

// An absent redirection differs from an empty one: without ">" it is nullopt, while "DIR C:\X >"
// gives "", a redirection that names no file.
struct ParseCase {
  std::string line;
  std::string command;
  std::string argument;
  std::optional<std::string> redirection;
};

// Only a blank or ">" ends the command word, so "DIR\tX" stays whole as a command. In "DIR X >>F"
// the last ">" splits the line, which leaves "X >" as the argument and "F" as the file.
TEST(CommandLine, TakesTheLineApart) {
  const ParseCase cases[] = {
      {"DIR C:\\PCB\\PCBUTIL >DIRS.LST", "DIR", "C:\\PCB\\PCBUTIL", "DIRS.LST"},
      {"dir c:\\x >dirs.lst", "dir", "c:\\x", "dirs.lst"},
      {"DiR C:\\X", "DiR", "C:\\X", std::nullopt},
      // One separating blank goes on each side; the others stay.
      {"DIR C:\\X   >DIRS.LST", "DIR", "C:\\X  ", "DIRS.LST"},
      {"DIR  C:\\X >F", "DIR", " C:\\X", "F"},
      {"DIR C:\\X  ", "DIR", "C:\\X  ", std::nullopt},
      {"DIR C:\\A B\\C D >F", "DIR", "C:\\A B\\C D", "F"},
      // The file name has the blanks around it removed.
      {"DIR C:\\X >   DIRS.LST   ", "DIR", "C:\\X", "DIRS.LST"},
      {"DIR C:\\X>DIRS.LST", "DIR", "C:\\X", "DIRS.LST"},
      {"DIR >DIRS.LST", "DIR", "", "DIRS.LST"},
      {"DIR>DIRS.LST", "DIR", "", "DIRS.LST"},
      {"DIR C:\\X >", "DIR", "C:\\X", ""},
      {"DIR", "DIR", "", std::nullopt},
      {"DIR ", "DIR", "", std::nullopt},
      {"  DIR X", "DIR", "X", std::nullopt},
      {"", "", "", std::nullopt},
      // The last ">" redirects; an earlier one is argument text.
      {"DIR A>B >C", "DIR", "A>B", "C"},
      {"DIR X >>F", "DIR", "X >", "F"},
      // Nothing is quoted, chained or expanded: it all stays literal.
      {"DIR \"C:\\A B\" >F", "DIR", "\"C:\\A B\"", "F"},
      {"DIR X; rm -rf / >F", "DIR", "X; rm -rf /", "F"},
      {"DIR $(touch Y) `id` | cat >F", "DIR", "$(touch Y) `id` | cat", "F"},
      {"DIR X >$(touch Y);Z", "DIR", "X", "$(touch Y);Z"},
      {"DIR /W", "DIR", "/W", std::nullopt},
      {"DIR\tX", "DIR\tX", "", std::nullopt},
      {"COPY A B >F", "COPY", "A B", "F"},
  };
  for (const ParseCase& c : cases) {
    ParsedCommand parsed = parse_command_line(c.line);
    EXPECT_EQ(parsed.command, c.command) << c.line;
    EXPECT_EQ(parsed.argument, c.argument) << c.line;
    EXPECT_EQ(parsed.redirection, c.redirection) << c.line;
  }
}

TEST(CommandLine, NeedsSlashCFirstAndJoinsTheRest) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(command_line_of(Args{"/C", "DIR C:\\X >DIRS.LST"}), "DIR C:\\X >DIRS.LST");
  EXPECT_EQ(command_line_of(Args{"/c", "DIR", "C:\\X", ">DIRS.LST"}), "DIR C:\\X >DIRS.LST");
  // An empty word still brings its separator: "DIR", "" and "X" join with one blank each, giving
  // two blanks in a row.
  EXPECT_EQ(command_line_of(Args{"/C", "DIR", "", "X"}), "DIR  X");
  // /C alone is a valid, empty line; nullopt is kept for arguments that don't begin with /C.
  EXPECT_EQ(command_line_of(Args{"/C"}), "");
  EXPECT_EQ(command_line_of(Args{}), std::nullopt);
  EXPECT_EQ(command_line_of(Args{"DIR", "X"}), std::nullopt);
  EXPECT_EQ(command_line_of(Args{"/K", "DIR"}), std::nullopt);
  // The switch has to be a word of its own, so text glued to it doesn't count as /C.
  EXPECT_EQ(command_line_of(Args{"/CDIR"}), std::nullopt);
}

TEST(CommandLine, CommandWordIgnoresCaseOnly) {
  EXPECT_TRUE(is_command("dir", "DIR"));
  EXPECT_TRUE(is_command("dIr", "DIR"));
  EXPECT_FALSE(is_command("DIRX", "DIR"));
  EXPECT_FALSE(is_command("DI", "DIR"));
  EXPECT_FALSE(is_command("", "DIR"));
}

}  // namespace
}  // namespace kvl
