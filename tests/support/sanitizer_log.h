#pragma once
// The sanitizers' reports of the programs a test starts. Under the asan
// preset, ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS are set for the test
// itself; the harnesses replace their children's environment, so these are
// passed on explicitly, with a log_path into a directory of the test's own.
// Every process below the child writes there (kvlcmd too, whose status kvl
// never looks at), and each report fails the test that started it.

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kvl {

// The status a sanitizer report ends a program with under the asan preset:
// none of kvl's and kvlcmd's own (0, 1, 2).
inline constexpr int kSanitizerExitStatus = 86;

class SanitizerLog {
 public:
  SanitizerLog();
  // `environment` with this process's sanitizer options added (unless it
  // names them) and pointed at this log; unchanged outside a sanitizer run.
  std::vector<std::string> environment(std::vector<std::string> environment) const;
  // Fails the current test for each report written, and for a child that
  // ended with kSanitizerExitStatus.
  void check(const std::string& program, int status) const;

 private:
  TempDir directory_;
};

}  // namespace kvl
