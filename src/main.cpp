// kvl: lists the archives, pictures and texts of one directory into DIRS.KVL.

#include <memory>

#include "console/console.h"
#include "listbuilder/run_sequence.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  std::unique_ptr<kvl::System> system = kvl::make_host_system();
  kvl::Console console = kvl::Console::for_standard_output(*system);
  kvl::install_exit_handling(console.reset_sequence());
  return kvl::run(*system, console, kvl::host_command_tail(argc, argv));
}
