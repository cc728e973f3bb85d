#pragma once
// A DOS program gets one command tail. A host that passes a list of
// arguments gives the tail as the arguments joined with single blanks, not
// cut at any length.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

std::string command_tail(std::span<const std::string> arguments);

// The arguments of a command tail that the host hands over whole, as DOS
// does (" /C DIR C:\X >F"): its first word, then everything after the one
// blank that ends it as a single argument, blanks and quotes kept.
std::vector<std::string> arguments_of_tail(std::string_view tail);

}  // namespace kvl
