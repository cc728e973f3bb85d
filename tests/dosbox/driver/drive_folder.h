#pragma once
// A session's scratch folder and, in it, the host folder that stands for
// drive C:'s files: a DOSBox session mounts it, a genuine-DOS session
// copies it onto its disk image and back. Names are given the DOS way or
// the host way ("PCB\\NEWS.TXT", "PCB/NEWS.TXT").

#include <string>

#include "support/temp_dir.h"

namespace kvl {

class DriveFolder {
 public:
  DriveFolder();

  // The session's own files (configuration, logs, images) beside drive C:.
  const TempDir& scratch() const { return scratch_; }
  const std::string& root() const { return root_; }
  std::string host_path(const std::string& name) const;
  // Missing folders on the way are made.
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void mkdir(const std::string& name) const;
  // A host file copied in under `name`.
  void copy_in(const std::string& host_file, const std::string& name) const;

 private:
  TempDir scratch_;
  std::string root_;
};

// Lines ended by CR LF, as a DOS batch file or text has them.
std::string dos_lines(const std::string& text);

// Batch lines that run `command` and then write its ERRORLEVEL, "0", "1",
// "2" or "3+", into `status_file` (C:\ relative or absolute).
std::string with_status(const std::string& command, const std::string& status_file);

// A status file's value ("0", "1", "2", "3+"), or "none".
std::string status_in(const DriveFolder& drive, const std::string& status_file);

}  // namespace kvl
