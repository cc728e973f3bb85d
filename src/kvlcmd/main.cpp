// kvlcmd: the DOS-style command interpreter that writes kvl's listing.

#include <memory>

#include "kvlcmd/kvlcmd.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  kvl::prepare_interpreter_process();
  std::unique_ptr<kvl::System> system = kvl::make_host_system();
  return kvl::run_kvlcmd(*system, kvl::host_arguments(argc, argv));
}
