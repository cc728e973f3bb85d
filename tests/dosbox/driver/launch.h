#pragma once
// Command lines of LAUNCH.COM, the test program that starts another one
// in less memory than DOS would give it, or with its standard error in a
// file: what COMMAND.COM can't set up.

#include <cstdio>
#include <filesystem>
#include <string>

namespace kvl {

// LAUNCH.COM starting `command` (C:\KVL.COM and its tail) with room to
// load the .COM file `com_file` (its size on the host) and 2 KiB more, less
// the environment's copy: far below a 64 KiB segment.
inline std::string launch_in_little_memory(const std::string& com_file,
                                           const std::string& command) {
  const auto paragraphs = (std::filesystem::file_size(com_file) + 0x100) / 16 + 0x80;
  char room[8];
  std::snprintf(room, sizeof room, "%04X", static_cast<unsigned>(paragraphs));
  return std::string("C:\\LAUNCH.COM /M:") + room + " " + command;
}

// LAUNCH.COM starting `command` with standard error (handle 2) in `file`.
inline std::string launch_with_standard_error(const std::string& file, const std::string& command) {
  return "C:\\LAUNCH.COM /E:" + file + " " + command;
}

}  // namespace kvl
