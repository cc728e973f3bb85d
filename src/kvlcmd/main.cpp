// kvlcmd: the DOS-style command interpreter that writes kvl's listing.

#include <ctime>
#include <string>
#include <vector>

#include "kvlcmd/kvlcmd.h"
#ifdef _WIN32
#include "kvlcmd/command_line.h"
#include "platform/windows/windows_system.h"
#else
#include <csignal>

#include "platform/posix/posix_system.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  tzset();
#ifdef _WIN32
  // The command line whole, as DOS hands it to COMMAND.COM: no splitting,
  // no quotes removed.
  kvl::WindowsSystem system;
  return kvl::run_kvlcmd(system, kvl::arguments_of_tail(system.command_tail()));
#else
  // A reader that goes away loses the rest of the listing; no signal ends us.
  std::signal(SIGPIPE, SIG_IGN);
  kvl::PosixSystem system;
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kvl::run_kvlcmd(system, arguments);
#endif
}
