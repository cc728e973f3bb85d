#pragma once
// A fresh directory on a drive of the host (under wine, in the prefix's
// C: drive), made the working directory for the test's length and removed
// with everything in it afterwards. Short names come from the host.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "platform/windows/windows_api.h"

namespace kvl {

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    root_ = std::filesystem::temp_directory_path() /
            ("kvl-platform-" + std::to_string(::GetCurrentProcessId()) + "-" +
             std::to_string(::GetTickCount64()));
    std::filesystem::create_directories(root_);
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path path(const std::wstring& name) const { return root_ / name; }
  void file(const std::wstring& name, const std::string& content = "") const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  void directory(const std::wstring& name) const {
    std::filesystem::create_directories(path(name));
  }
  void attributes(const std::wstring& name, DWORD attributes) const {
    ASSERT_TRUE(::SetFileAttributesW(path(name).c_str(), attributes));
  }
  std::string content(const std::wstring& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::wstring& name) const { return std::filesystem::exists(path(name)); }

  // The host's short name of an entry, upper-cased ASCII: never spelled
  // out by a test, since every host makes its own.
  std::string short_name(const std::wstring& name) const {
    wchar_t buffer[MAX_PATH];
    DWORD length = ::GetShortPathNameW(path(name).c_str(), buffer, MAX_PATH);
    EXPECT_GT(length, 0u);
    std::string text = std::filesystem::path(std::wstring(buffer, length)).filename().string();
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

inline SearchPath relative(std::vector<std::string> components, unsigned parents = 0) {
  SearchPath path{false, parents, std::move(components)};
  wchar_t current[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, current);
  path.drive = static_cast<char>(current[0]);
  return path;
}

inline std::vector<std::string> names_of(const std::vector<DosEntry>& entries) {
  std::vector<std::string> names;
  for (const DosEntry& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace kvl
