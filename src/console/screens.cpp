/*
 * Builds the program's text screens from console calls, keeping no state of its own. Error screens
 * extend the syntax screen, which extends the banner; the banner clears first, so the rows below
 * it are fixed. The progress and completion messages clear nothing and print at the cursor in the
 * current colours.
 */
#include "console/screens.h"

#include <string>

namespace kvl {

namespace {

constexpr std::string_view kUsageLine = "Syntax:  KVL [drive/path]";
constexpr std::string_view kExampleLine = "        Eg:  KVL C:\\PCB\\PCBUTIL";
constexpr std::string_view kUsagePrefix = "KVL Error --> ";
constexpr std::string_view kFailurePrefix = "KVL Error -->  ";
constexpr std::string_view kFailureSuffix = "  :  Does not exist or is misspelled.";

// The banner box in code page 437 box-drawing characters.
std::string banner_border(char left, char right) { return left + std::string(78, '\xC4') + right; }

std::string banner_middle() {
  // 1 + 16 + 7 + 55 + 1 = 80 columns, matching the borders; a longer or shorter title needs
  // different padding.
  return '\xB3' + std::string(16, ' ') + "KVL 1.2" + std::string(55, ' ') + '\xB3';
}

void show_syntax(Console& console) {
  show_banner_screen(console);
  console.print_line(kUsageLine);
  console.print_line("");
  console.print_line(kExampleLine);
  console.print_line("");
}

// The usage screens and the failure screen differ only in the prefix and
// the line written over its end.
void show_error_screen(Console& console, std::string_view prefix, std::string_view line) {
  show_syntax(console);
  console.print_line("");
  console.set_colour(10, 0);
  console.print_line(prefix);
  // Banner and syntax fill rows 1 to 8 and a blank row 9, so the prefix is on row 10. Column 14 is
  // the space after its arrow, overwritten by the space that starts the line.
  console.place_cursor(10, 14);
  console.set_colour(14, 0);
  console.print_line(line);
  console.set_colour(7, 0);
}

}  // namespace

void enter_invisible_state(Console& console) { console.set_colour(0, 0); }

void show_banner_screen(Console& console) {
  // Clearing fills with the current pair, so it comes before the banner's blue is set.
  console.clear();
  console.set_colour(14, 1);
  console.print_line(banner_border('\xDA', '\xBF'));
  console.print_line(banner_middle());
  console.print_line(banner_border('\xC0', '\xD9'));
  console.set_colour(7, 0);
  console.print_line("");
}

void show_usage_screen(Console& console, std::string_view error_line) {
  show_error_screen(console, kUsagePrefix, error_line);
}

void show_help_screen(Console& console) { show_syntax(console); }

void show_failure_screen(Console& console, std::string_view target_path) {
  std::string line = " ";
  line += target_path;
  line += kFailureSuffix;
  show_error_screen(console, kFailurePrefix, line);
}

void show_progress_message(Console& console, std::string_view message) {
  console.print_line(message);
}

void show_completion_message(Console& console) { console.print_line(kCompletionMessage); }

}  // namespace kvl
