#pragma once
// The entry points each host defines once (src/platform/<host>/host.cpp),
// so that the programs' mains hold no test of the host.

#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"

namespace kvl {

// The host's real System.
std::unique_ptr<System> make_host_system();

// kvl's command tail: a host that passes a list of arguments gives them
// joined with single blanks; one that hands the tail over whole gives it.
std::string host_command_tail(int argc, char** argv);

// kvlcmd's arguments after its own name.
std::vector<std::string> host_arguments(int argc, char** argv);

// kvl: whatever ends the program from outside (a signal, a console event)
// first writes `terminal_reset`, the bytes that put the terminal back.
void install_exit_handling(const std::string& terminal_reset);

// kvlcmd: ready to write entries' local times; a reader that goes away
// ends no process.
void prepare_interpreter_process();

}  // namespace kvl
