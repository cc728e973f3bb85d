/*
 * Turns epoch seconds into local calendar fields, or nullopt when localtime_r fails, as when the
 * year overflows an int.
 */
#include "platform/local_time.h"

namespace kvl {

std::optional<std::tm> local_time(std::int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return std::nullopt;
  return local;
}

}  // namespace kvl
