#pragma once
// The texts of kvl's screens as plain lines: what redirected output holds.

#include <string>

namespace kvl {

inline std::string banner() {
  return "\xDA" + std::string(78, '\xC4') + "\xBF\r\n" + "\xB3" + std::string(16, ' ') + "KVL 1.2" +
         std::string(55, ' ') + "\xB3\r\n" + "\xC0" + std::string(78, '\xC4') + "\xD9\r\n\r\n";
}

inline std::string usage_lines() {
  return "Syntax:  KVL [drive/path]\r\n\r\n        Eg:  KVL C:\\PCB\\PCBUTIL\r\n\r\n\r\n";
}

// The usage screen asked for: the syntax and the example, no error row.
inline std::string help_screen() {
  return banner() + "Syntax:  KVL [drive/path]\r\n\r\n        Eg:  KVL C:\\PCB\\PCBUTIL\r\n\r\n";
}

inline std::string failure_screen(const std::string& target) {
  return banner() + usage_lines() + "KVL Error -->  \r\n " + target +
         "  :  Does not exist or is misspelled.\r\n";
}

inline const std::string kProgress =
    "Now Processing ARJ Archives.\r\nNow Processing LHA Archives.\r\n"
    "Now Processing ZIP Archives.\r\nNow Processing GIF Files.\r\n"
    "Now Processing TXT Files.\r\n";
inline const std::string kDone = "Done processing, file saved as --> DIRS.KVL\r\n";

// How many progress lines `output` holds: how many type passes began.
inline int progress_lines_in(const std::string& output) {
  int shown = 0;
  for (std::size_t at = output.find("Now Processing"); at != std::string::npos;
       at = output.find("Now Processing", at + 1)) {
    ++shown;
  }
  return shown;
}

}  // namespace kvl
