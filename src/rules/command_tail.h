#pragma once
// A DOS program gets one command tail. A host that passes a list of
// arguments gives the tail as the arguments joined with single blanks, not
// cut at any length.

#include <span>
#include <string>

namespace kvl {

std::string command_tail(std::span<const std::string> arguments);

}  // namespace kvl
