// kvl: lists the archives, pictures and texts of one directory into DIRS.KVL.

#include <string>
#include <vector>

#include "console/console.h"
#include "dos/command_tail.h"
#include "listbuilder/run_sequence.h"
#include "platform/posix/exit_signals.h"
#include "platform/posix/posix_system.h"

int main(int argc, char** argv) {
  kvl::PosixSystem system;
  kvl::Console console = kvl::Console::for_standard_output(system);
  kvl::install_exit_signals(console.reset_sequence());
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kvl::run(system, console, kvl::command_tail(arguments));
}
