/*
 * Flattens an argument list into one string, adding no quotes.
 */
#include "rules/command_tail.h"

namespace kvl {

std::string command_tail(std::span<const std::string> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // Tests the index, not the tail, so an empty argument keeps its blank.
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

}  // namespace kvl
