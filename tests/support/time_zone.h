#pragma once
// Sets the time zone of local time for a test ("UTC0", "EST5").

#include <cstdlib>
#include <ctime>

namespace kvl {

inline void use_time_zone(const char* zone) {
#ifdef _WIN32
  _putenv_s("TZ", zone);
  _tzset();
#else
  setenv("TZ", zone, 1);
  tzset();
#endif
}

}  // namespace kvl
