/*
 * Splits a command line into arguments and builds a line that splits back into the same ones. The
 * splitter steps over the program's name first, then cuts one argument per pass of its outer loop,
 * with one index that only moves forward. The builder doubles backslashes where the splitter
 * halves them, so a change to one side needs its match in the other.
 */
#include "platform/windows/command_line_arguments.h"

namespace kvl {

namespace {

bool is_separator(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> command_line_arguments(std::wstring_view line) {
  std::size_t at = 0;
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (line[at] == L'"') {
      quoted = !quoted;
    } else if (!quoted && is_separator(line[at])) {
      break;
    }
  }

  std::vector<std::wstring> arguments;
  for (;;) {
    while (at < line.size() && is_separator(line[at])) ++at;
    if (at == line.size()) return arguments;
    std::wstring argument;
    quoted = false;
    while (at < line.size() && (quoted || !is_separator(line[at]))) {
      if (line[at] == L'\\') {
        std::size_t backslashes = 0;
        for (; at < line.size() && line[at] == L'\\'; ++at) ++backslashes;
        // Three backslashes and a quote give one backslash and a literal quote; after an even
        // count the quote stays for the next pass.
        if (at < line.size() && line[at] == L'"') {
          argument.append(backslashes / 2, L'\\');
          if (backslashes % 2 == 1) {
            argument += L'"';
            ++at;
          }
        } else {
          argument.append(backslashes, L'\\');
        }
      } else if (line[at] == L'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
          argument += L'"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += line[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

std::wstring quoted_arguments(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    line += L' ';
    // An empty argument must be quoted, or it would vanish among the blanks.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
      line += argument;
      continue;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    // Undoubled, a final backslash would make the closing quote literal.
    line.append(backslashes * 2, L'\\');  // before the closing quote
    line += L'"';
  }
  return line;
}

}  // namespace kvl
