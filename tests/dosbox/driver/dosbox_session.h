#pragma once
// One headless DOSBox session for a test: drive C: mounted from a scratch
// folder, a configuration of its own, an autoexec that CALLs one batch file
// and exits, and a timeout on the run. DOSBox's own COMMAND.COM runs the
// batch, and its own DIR is the lister.

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kvl {

class DosboxSession {
 public:
  DosboxSession();

  // Whether the DOS build's files are known (KVL_DOS_BUILD); without them
  // a test skips.
  static bool available();
  // KVL.COM of the DOS build, and a test program (STANDIN.COM, ...).
  static std::string kvl_com();
  static std::string test_program(const std::string& name);
  static std::string build_file(const std::string& name);

  // Host paths under drive C:, named the DOS way or the host way
  // ("PCB\\NEWS.TXT", "PCB/NEWS.TXT").
  std::string host_path(const std::string& name) const;
  // Missing folders on the way are made.
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void mkdir(const std::string& name) const;
  // A host file copied onto drive C: under `name`.
  void copy_in(const std::string& host_file, const std::string& name) const;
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
  TempDir scratch_;
  std::string drive_c_;
  std::vector<std::string> mounts_;
  double seconds_ = 0;
  bool unprivileged_ = false;
};

// Batch lines that run `command` and then write its ERRORLEVEL, "0", "1",
// "2" or "3+", into `status_file` (C:\ relative or absolute).
std::string with_status(const std::string& command, const std::string& status_file);

// A status file's value ("0", "1", "2", "3+"), or "none".
std::string status_in(const DosboxSession& session, const std::string& status_file);

}  // namespace kvl
