/*
 * Rebuilds one line from the program's arguments and cuts such a line into command word, argument
 * and redirection, taking the redirection off first so that its blanks can't end the command word.
 */
#include "kvlcmd/command_line.h"

#include "rules/command_tail.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_command(std::string_view command, std::string_view word) {
  return equal_without_case(command, word);
}

std::optional<std::string> command_line_of(const std::vector<std::string>& arguments) {
  if (arguments.empty() || !is_command(arguments[0], "/C")) return std::nullopt;
  // "/C" with nothing after it gives an empty line, not nullopt.
  return command_tail(std::span(arguments).subspan(1));
}

ParsedCommand parse_command_line(std::string_view line) {
  ParsedCommand parsed;
  std::string_view head = line;
  std::size_t redirect = line.rfind('>');
  if (redirect != std::string_view::npos) {
    parsed.redirection = std::string(trim_blanks(line.substr(redirect + 1)));
    head = line.substr(0, redirect);
  }
  while (!head.empty() && head.front() == ' ') head.remove_prefix(1);

  std::size_t word_end = head.find(' ');
  parsed.command = std::string(head.substr(0, word_end));
  // Without this return, npos + 1 would wrap to 0 and the command word would become the argument
  // too.
  if (word_end == std::string_view::npos) return parsed;

  // "DIR >F" leaves "DIR " as head, so the argument is already empty here and has no blank to
  // lose.
  std::string_view argument = head.substr(word_end + 1);
  // The blank before ">" separates; it is not part of the argument.
  if (parsed.redirection && !argument.empty() && argument.back() == ' ') {
    argument.remove_suffix(1);
  }
  parsed.argument = std::string(argument);
  return parsed;
}

}  // namespace kvl
