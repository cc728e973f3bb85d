// kvl: lists the archives, pictures and texts of one directory into DIRS.KVL.

#include <string>
#include <vector>

#include "console/console.h"
#include "dos/command_tail.h"
#include "listbuilder/run_sequence.h"
#ifdef _WIN32
#include "platform/windows/windows_system.h"
#else
#include "platform/posix/exit_signals.h"
#include "platform/posix/posix_system.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // The command line as DOS hands it over, not split into arguments; the
  // console back end puts the console back on Ctrl-C itself.
  kvl::WindowsSystem system;
  kvl::Console console = kvl::Console::for_standard_output(system);
  return kvl::run(system, console, system.command_tail());
#else
  kvl::PosixSystem system;
  kvl::Console console = kvl::Console::for_standard_output(system);
  kvl::install_exit_signals(console.reset_sequence());
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kvl::run(system, console, kvl::command_tail(arguments));
#endif
}
