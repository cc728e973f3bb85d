#pragma once
// One headless DOSBox session for a test: drive C: mounted from a scratch
// folder, a configuration of its own, an autoexec that CALLs one batch file
// and exits, and a timeout on the run. DOSBox's own COMMAND.COM runs the
// batch, and its own DIR is the lister.

#include <chrono>
#include <string>
#include <vector>

#include "drive_folder.h"

namespace kvl {

class DosboxSession : public DriveFolder {
 public:
  // Whether the DOS build's files are known (KVL_DOS_BUILD); without them
  // a test skips.
  static bool available();
  // KVL.COM of the DOS build, and a test program (STANDIN.COM, ...).
  static std::string kvl_com();
  static std::string test_program(const std::string& name);
  static std::string build_file(const std::string& name);

  // KVL.COM and the test programs into C:\.
  void install() const;

  // DOSBox runs as an unprivileged user (when the tests run as root), so
  // that a file the host makes read-only refuses to be written as on DOS:
  // DOSBox's own drives keep no DOS attributes of their own.
  void run_unprivileged() { unprivileged_ = true; }
  void make_read_only(const std::string& name) const;

  // A floppy image mounted as A: besides C:.
  void mount_floppy(const std::string& image);
  // A folder under drive C: (named the host way) mounted as drive `letter`
  // too.
  void mount_folder(char letter, const std::string& folder);

  // Runs `batch` as C:\RUN.BAT and returns when DOSBox has ended; a run that
  // outlasts `timeout` is ended and fails the test.
  void run(const std::string& batch, std::chrono::seconds timeout = std::chrono::seconds(90));
  // The wall time of the last run.
  double seconds() const { return seconds_; }

 private:
  std::vector<std::string> mounts_;
  double seconds_ = 0;
  bool unprivileged_ = false;
};

}  // namespace kvl
