#pragma once
// Every screen and message kvl shows, with its texts, colours and rows.

#include <string_view>

#include "console/console.h"

namespace kvl {

inline constexpr std::string_view kEmptyPathError = " You must enter a valid drive and path.";
inline constexpr std::string_view kTrailingBackslashError =
    " You do not need to add the trailing backslash.";
inline constexpr std::string_view kCompletionMessage =
    "Done processing, file saved as --> DIRS.KVL";

void enter_invisible_state(Console& console);
void show_banner_screen(Console& console);
void show_usage_screen(Console& console, std::string_view error_line);
// The usage screen asked for ("/?"): the same syntax and example, without
// the error row, as nothing was wrong.
void show_help_screen(Console& console);
void show_failure_screen(Console& console, std::string_view target_path);
void show_progress_message(Console& console, std::string_view message);
void show_completion_message(Console& console);

}  // namespace kvl
