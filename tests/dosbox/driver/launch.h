#pragma once
// Command lines of LAUNCH.COM, the test program that starts another one
// in less memory than DOS would give it, or with its standard error in a
// file: what COMMAND.COM can't set up.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "drive_folder.h"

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

// KVL.COM in little memory, with an earlier DIRS.KVL where it runs: the
// message on standard output, errorlevel 1, nothing else touched. The
// message goes out before anything else; one that waited for a key would
// outlast the run's bound. `Session` is a DOSBox or genuine-DOS session.
template <typename Session>
void expect_little_memory_refused(Session& session) {
  session.copy_in(Session::test_program("LAUNCH.COM"), "LAUNCH.COM");
  session.write("LOW\\DIRS.KVL", "earlier lines\r\n");
  session.write("FILES\\A.ZIP", "zip");
  session.run("@echo off\ncd \\LOW\n" +
                  with_status(launch_in_little_memory(Session::kvl_com(),
                                                      "C:\\KVL.COM C:\\FILES >C:\\LOW.OUT"),
                              "C:\\LOW.ST") +
                  "cd \\\n",
              std::chrono::seconds(30));
  EXPECT_EQ(status_in(session, "LOW.ST"), "1");
  EXPECT_EQ(session.read("LOW.OUT"), "Not enough memory\r\n");
  EXPECT_EQ(session.read("LOW\\DIRS.KVL"), "earlier lines\r\n");
  EXPECT_FALSE(session.exists("LOW\\DIRS.LST"));
}

}  // namespace kvl
