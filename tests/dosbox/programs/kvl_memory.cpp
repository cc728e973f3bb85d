// KVLMEM.COM: KVL.COM's own run (the same entry point's steps), then what
// it took of the segment: MEMUSE.OUT in the current directory holds the
// heap's most bytes in use, what the heap holds, and the bytes of stack
// never touched, in decimal ("5252 12396 4812"). For the tests of a run's
// headroom.

#include <memory>

#include "console/console.h"
#include "dos_io.h"
#include "listbuilder/run_sequence.h"
#include "platform/dos/runtime.h"
#include "platform/host.h"

using namespace kvl;
using namespace kvl::test;

namespace {

void put_decimal(std::string& line, std::size_t value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) line += digits[--count];
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  {
    std::unique_ptr<System> system = make_host_system();
    Console console = Console::for_standard_output(*system);
    install_exit_handling(console.reset_sequence());
    status = run(*system, console, host_command_tail(argc, argv));
  }
  const dos::HeapUse heap = dos::heap_use();
  std::string line;
  put_decimal(line, heap.highest);
  line += ' ';
  put_decimal(line, heap.capacity);
  line += ' ';
  put_decimal(line, dos::stack_never_used());
  line += "\r\n";
  const int out = create_file("MEMUSE.OUT");
  write_text(out, line);
  close_file(out);
  return status;
}
