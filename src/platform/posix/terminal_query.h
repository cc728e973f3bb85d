#pragma once
// The keyboard side of the terminal: asking where the cursor is, and
// waiting for one key after a failure.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/system.h"

namespace kvl {

// "ESC [ row ; col R" and nothing else, clamped to the 80x25 screen.
std::optional<CursorPosition> parse_cursor_reply(std::string_view reply);

// How long the terminal's answer is waited for: used when it comes in less
// than `in_time_ms`, read and dropped when it comes later, until `late_ms`.
struct ReplyWait {
  int in_time_ms;
  int late_ms;
};
inline constexpr ReplyWait kReplyWait{200, 1000};

// Asks the controlling terminal where its cursor is with `request`;
// nothing without a request, a terminal or a well-formed answer in time.
// Input settings are restored.
std::optional<CursorPosition> query_terminal_cursor(std::string_view request,
                                                    ReplyWait wait = kReplyWait);

// Echo off, `show_prompt`, then pauses briefly, discards typed-ahead
// input, waits for one key unechoed.
void wait_for_terminal_key(const std::function<void()>& show_prompt);

}  // namespace kvl
