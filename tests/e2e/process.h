#pragma once
// Runs the built programs for end-to-end tests: in a given directory, with
// a given environment, standard output captured, standard input empty.

#include <string>
#include <vector>

namespace kvl::e2e {

struct Outcome {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // everything written to standard output
};

Outcome run_captured(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment = {});

// Runs the program with standard output a pipe whose reading end is
// closed, SIGPIPE at its default; the exit status, or 128 + signal.
int run_into_closed_pipe(const std::vector<std::string>& argv, const std::string& directory);

// A temporary directory removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  void mkdir(const std::string& name) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// The host path as kvl's target path shows it: upper-cased.
std::string upper(std::string text);

}  // namespace kvl::e2e
