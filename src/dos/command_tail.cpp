/*
 * Joins a list of arguments into one tail and cuts a tail into at most two arguments, so cutting a
 * joined tail need not give the list back.
 */
#include "dos/command_tail.h"

namespace kvl {

std::string command_tail(std::span<const std::string> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

std::vector<std::string> arguments_of_tail(std::string_view tail) {
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  if (tail.empty()) return {};
  std::size_t end = tail.find_first_of(" \t");
  std::vector<std::string> arguments{std::string(tail.substr(0, end))};
  // A tail of "A " gives "A" and an empty second argument; "A" alone gives just one.
  if (end != std::string_view::npos) arguments.emplace_back(tail.substr(end + 1));
  return arguments;
}

}  // namespace kvl
