// The Windows host's entry points. Both programs take their arguments as
// the C run-time splits the command line; kvl joins them into its tail.

#include "platform/host.h"

#include <ctime>

#include "platform/windows/windows_system.h"

namespace kvl {

std::unique_ptr<System> make_host_system() { return std::make_unique<WindowsSystem>(); }

std::string host_command_tail(int, char**) { return WindowsSystem::command_tail(); }

std::vector<std::string> host_arguments(int, char**) { return WindowsSystem::arguments(); }

// The console back end puts the console back on Ctrl-C itself.
void install_exit_handling(const std::string&) {}

void prepare_interpreter_process() { tzset(); }

}  // namespace kvl
