#pragma once
// The full path of a target path on this system: its drive's current
// directory asked once, and carried in the result.

#include <string_view>

#include "platform/system.h"
#include "rules/full_path.h"

namespace kvl {

inline FullPath form_full_path(System& system, std::string_view target_path) {
  const char drive = drive_of(target_path, system.current_drive());
  return form_full_path(target_path, drive, system.current_directory(drive));
}

}  // namespace kvl
