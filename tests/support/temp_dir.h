#pragma once
// A fresh directory under the host's temporary directory, removed with
// everything in it when the object goes. Names are relative to it.

#include <string>

namespace kvl {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& content = "") const;
  // Written, then made executable (rwxr-xr-x): a stand-in program or script.
  void write_executable(const std::string& name, const std::string& content) const;
  void mkdir(const std::string& name) const;  // with any missing parents
  void link(const std::string& target, const std::string& name) const;
  std::string read(const std::string& name) const;
  // Links count as they are, dangling or not.
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace kvl
