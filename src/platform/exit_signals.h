#pragma once
// SIGPIPE is ignored for the whole run (a write to a closed pipe is lost and
// the run goes on); SIGINT and SIGTERM end the program after the terminal's
// attributes, scroll region and cursor have been reset.

#include <string>

namespace kvl {

void install_exit_signals(const std::string& terminal_reset);

}  // namespace kvl
