// The MS-DOS host's entry points.

#include "platform/host.h"

#include "platform/dos/dos_system.h"

namespace kvl {

std::unique_ptr<System> make_host_system() { return std::make_unique<DosSystem>(); }

// The tail as DOS hands it over in the PSP.
std::string host_command_tail(int, char**) { return dos_command_tail(); }

// No kvlcmd on DOS: COMMAND.COM is the interpreter.
std::vector<std::string> host_arguments(int, char**) { return {}; }

// Ctrl-C and Ctrl-Break are ignored by the program's INT 23h handler, and
// the video display leaves nothing to reset.
void install_exit_handling(const std::string&) {}

void prepare_interpreter_process() {}

}  // namespace kvl
