#pragma once
// Calendar time in the host's time zone.

#include <cstdint>
#include <ctime>
#include <optional>

namespace kvl {

// The local date and time of `seconds` since the epoch; nothing when the
// host can't convert it. Cheap to call once per listed entry: the time
// zone is read once, not per call as std::localtime does on glibc (a stat
// of /etc/localtime each time).
std::optional<std::tm> local_time(std::int64_t seconds);

}  // namespace kvl
