#pragma once
// Taking kvlcmd's command line apart, the DOS way: no shell, no quoting, no
// expansion. Every byte of the line is literal text of the command word, the
// argument or the redirection's file name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

struct ParsedCommand {
  std::string command;                     // the command word as typed (compared without case)
  std::string argument;                    // the one argument, blanks inside and at its end kept
  std::optional<std::string> redirection;  // the file after the last ">", trimmed
};

// The command line of `kvlcmd /C <line>`: the arguments after the program
// name, of which the first must be "/C" (any case), and the rest joined with
// single blanks. Nothing when the "/C" is missing.
std::optional<std::string> command_line_of(const std::vector<std::string>& arguments);

// The rules, in order:
// - the redirection starts at the LAST ">": the file name is everything after
//   it with the blanks around it removed (possibly empty); the rest of the
//   line is what comes before it;
// - blanks at the start are skipped; the command word runs up to the next
//   blank or the end;
// - the argument is everything after the one blank that ends the command
//   word; when there is a redirection, one blank right before the ">" is
//   removed too. No other blank is removed: "DIR C:\X >F" gives "C:\X",
//   "DIR C:\X   >F" gives "C:\X  " and "DIR  C:\X" gives " C:\X".
ParsedCommand parse_command_line(std::string_view line);

// True when `command` is `word` without regard to ASCII case.
bool is_command(std::string_view command, std::string_view word);

}  // namespace kvl
