#pragma once
// The terminal's answer to a cursor-position query.

#include <optional>
#include <string_view>

#include "platform/system.h"

namespace kvl {

// "ESC [ row ; col R" and nothing else, clamped to the 80x25 screen.
std::optional<CursorPosition> parse_cursor_reply(std::string_view reply);

}  // namespace kvl
