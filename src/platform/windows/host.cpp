// The Windows host's entry points. The command line is taken whole, as DOS
// hands the tail to a program: no splitting, no quotes removed.

#include "platform/host.h"

#include <ctime>

#include "dos/command_tail.h"
#include "platform/windows/windows_system.h"

namespace kvl {

std::unique_ptr<System> make_host_system() { return std::make_unique<WindowsSystem>(); }

std::string host_command_tail(int, char**) { return WindowsSystem::command_tail(); }

std::vector<std::string> host_arguments(int, char**) {
  return arguments_of_tail(WindowsSystem::command_tail());
}

// The console back end puts the console back on Ctrl-C itself.
void install_exit_handling(const std::string&) {}

void prepare_interpreter_process() { tzset(); }

}  // namespace kvl
