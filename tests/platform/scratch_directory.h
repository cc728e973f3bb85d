#pragma once
// A fresh host directory for a test, made the working directory for the
// test's length and removed with everything in it afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system.h"

namespace kvl {

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvl-platform-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  // Paths are relative to the scratch directory.
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  void file(const std::string& name, const std::string& content = "") const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  void directory(const std::string& name) const { std::filesystem::create_directories(path(name)); }
  void link(const std::string& target, const std::string& name) const {
    std::filesystem::create_symlink(target, path(name));
  }
  void fifo(const std::string& name) const { ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0); }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  std::string content(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  std::filesystem::path previous_;
};

// A path relative to the working directory.
inline SearchPath relative(std::vector<std::string> components, unsigned parents = 0) {
  return SearchPath{false, parents, std::move(components)};
}

inline std::vector<std::string> names_of(const std::vector<DosEntry>& entries) {
  std::vector<std::string> names;
  for (const DosEntry& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace kvl
