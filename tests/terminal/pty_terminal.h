#pragma once
// Runs a program in a pseudo-terminal (80x25 unless asked otherwise) whose
// output goes into an emulated terminal, and tells what the terminal showed
// when it ended. The run ends when the program has ended and its output is
// read, even if something it started still holds the terminal.

#include <chrono>
#include <string>
#include <vector>

#include "terminal/screen_shot.h"

namespace kvl {

struct TerminalRequest {
  std::vector<std::string> argv;  // argv[0] is the program file's path
  // NAME=value entries. TERM=xterm-256color, LANG and LC_ALL=C.UTF-8 and a
  // PATH are added unless given here.
  std::vector<std::string> environment;
  std::string directory;  // working directory; empty: this one
  // `keys_delay` after the screen shows `prompt`, `keys` are typed, and typed
  // again every 0.3 s until the program ends (a program may discard
  // typed-ahead keys).
  std::string prompt;
  std::string keys;
  std::chrono::milliseconds keys_delay{0};
  // False: the keys are typed once only (a second Ctrl-C would reach what
  // the first one left running).
  bool repeat_keys = true;
  // Not 0: this signal is sent to the program, once, in place of the keys.
  int signal = 0;
  // With `signal`: it is sent when the program asks where the cursor is,
  // and the question goes unanswered.
  bool signal_at_cursor_query = false;
  // With `signal`: it goes to the terminal's foreground job, as the keyboard
  // sends it, rather than to the program started.
  bool signal_to_foreground_job = false;
  // Typed, and echoed by the terminal, before the program starts.
  std::string typed_ahead;
  int rows = ScreenShot::kRows;
  int columns = ScreenShot::kColumns;
  std::chrono::milliseconds timeout{10000};
};

struct TerminalRun {
  bool timed_out = false;           // then the program was killed
  int exit_status = -1;             // -1 when a signal ended it
  int end_signal = 0;               // the signal that ended it, or 0
  bool line_input_at_exit = false;  // echo and line editing on, as a shell expects
  int cursor_queries = 0;           // times the program asked where the cursor is
  ScreenShot screen;
};

TerminalRun run_in_terminal(const TerminalRequest& request);

}  // namespace kvl
