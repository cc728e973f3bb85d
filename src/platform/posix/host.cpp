// The POSIX host's entry points.

#include "platform/host.h"

#include <csignal>
#include <ctime>

#include "platform/posix/exit_signals.h"
#include "platform/posix/posix_system.h"
#include "rules/command_tail.h"

namespace kvl {

std::unique_ptr<System> make_host_system() { return std::make_unique<PosixSystem>(); }

std::vector<std::string> host_arguments(int argc, char** argv) {
  if (argc < 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string host_command_tail(int argc, char** argv) {
  return command_tail(host_arguments(argc, argv));
}

void install_exit_handling(const std::string& terminal_reset) {
  install_exit_signals(terminal_reset);
}

void prepare_interpreter_process() {
  tzset();
  // A reader that goes away loses the rest of the listing; no signal ends us.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kvl
