// kvlcmd: the DOS-style command interpreter that writes kvl's listing.

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "kvlcmd/kvlcmd.h"
#include "platform/posix/posix_system.h"

int main(int argc, char** argv) {
  // A reader that goes away loses the rest of the listing; no signal ends us.
  std::signal(SIGPIPE, SIG_IGN);
  tzset();
  kvl::PosixSystem system;
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kvl::run_kvlcmd(system, arguments);
}
