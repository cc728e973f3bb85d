// One line of the kernel's lock table, as anyone's lock can put there: a
// held flock or nothing, never a holder that is no process (0, negative,
// saturated), whatever the numbers.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/posix/lock_holder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<kvl::LockTableEntry> entry = kvl::parse_lock_table_line(line);
  if (!entry) return 0;
  if (entry->holder <= 0) std::abort();
  if (line.find("FLOCK") == std::string_view::npos) std::abort();
  return 0;
}
