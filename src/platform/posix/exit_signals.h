#pragma once
// SIGPIPE is ignored for the whole run (a write to a closed pipe is lost and
// the run goes on); SIGINT and SIGTERM end the program after the terminal's
// attributes, scroll region and cursor have been reset.

#include <termios.h>

#include <string>

namespace kvl {

void install_exit_signals(const std::string& terminal_reset);

// While the terminal's input settings are changed (echo off for the key
// prompt), a signal that ends the program puts `settings` back first.
// nullptr: nothing to put back.
void restore_input_settings_on_exit(int descriptor, const termios* settings);

}  // namespace kvl
