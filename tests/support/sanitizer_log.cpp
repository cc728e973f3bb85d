/*
 * Points the sanitizers of child processes at a private directory and turns what they leave there
 * into test failures. The environment must be built before the child starts, and check called
 * after it has ended, on the same object.
 */
#include "support/sanitizer_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kvl {

namespace {

constexpr const char* kOptions[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

bool names(const std::string& entry, const std::string& name) {
  // The size test guards the index below and the '=' rules out longer names: ASAN_OPTIONS_X=1 does
  // not match ASAN_OPTIONS.
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

}  // namespace

SanitizerLog::SanitizerLog() {
  // A child may run as another user (a test of permissions, as root).
  std::filesystem::permissions(directory_.path(),
                               std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
}

std::vector<std::string> SanitizerLog::environment(std::vector<std::string> environment) const {
  for (const char* name : kOptions) {
    const char* value = std::getenv(name);
    // An option this process does not have is not added, and an entry the caller gave for it stays
    // untouched.
    if (value == nullptr) continue;
    bool given = false;
    for (std::string& entry : environment) {
      if (!names(entry, name)) continue;
      entry += ":log_path=" + directory_ / "report";  // the last setting counts
      given = true;
    }
    if (!given)
      environment.push_back(std::string(name) + "=" + value + ":log_path=" + directory_ / "report");
  }
  return environment;
}

void SanitizerLog::check(const std::string& program, int status) const {
  EXPECT_NE(status, kSanitizerExitStatus) << program << " ended with the sanitizers' status";
  for (const auto& report : std::filesystem::directory_iterator(directory_.path())) {
    // A non-fatal failure, so the loop goes on and shows each report.
    ADD_FAILURE() << "sanitizer report under " << program << ":\n"
                  << directory_.read(report.path().filename().string());
  }
}

}  // namespace kvl
