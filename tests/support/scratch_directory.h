/*
 * Gives each test a fresh temporary directory and makes it the working directory, so that relative
 * names in the tested code and names given to the helpers mean the same files. The working
 * directory belongs to the whole process, so such tests cannot share a process at the same time.
 */
#pragma once
// A test fixture whose temporary directory is the working directory for the
// test's length, for tests of the POSIX file operations.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/temp_dir.h"

namespace kvl {

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_->path());
  }
  void TearDown() override {
    // The process goes back first, so that it is no longer inside the directory when its TempDir
    // ends.
    std::filesystem::current_path(previous_);
    scratch_.reset();
  }

  // This and the helpers below need scratch_ to hold a value, so they work only between SetUp and
  // TearDown.
  const std::string& root() const { return scratch_->path(); }
  std::string path(const std::string& name) const { return *scratch_ / name; }
  void file(const std::string& name, const std::string& content = "") const {
    scratch_->write(name, content);
  }
  void directory(const std::string& name) const { scratch_->mkdir(name); }
  void link(const std::string& target, const std::string& name) const {
    scratch_->link(target, name);
  }
  void fifo(const std::string& name) const {
    // A failed ASSERT leaves only this helper; the test body itself goes on.
    ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0) << name;
  }
  bool exists(const std::string& name) const { return scratch_->exists(name); }
  std::string content(const std::string& name) const { return scratch_->read(name); }

 private:
  // Optional so that the directory is made in SetUp and ended in TearDown, not with the fixture
  // object.
  std::optional<TempDir> scratch_;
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
