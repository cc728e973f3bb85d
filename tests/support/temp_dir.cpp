/*
 * Makes a randomly named directory for one test and does the test's file work beneath it. The
 * constructor settles path_, which the other methods join to their names and the destructor clears
 * away. Failing to create or write throws, while removal drops its errors.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kvl {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // create_directory() is false for a name that exists: another try, another name.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "kvl-test-" << std::hex << random();
    fs::path candidate = fs::temp_directory_path() / name.str();
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // With an error_code the removal reports failure without throwing, since an exception leaving a
  // destructor would end the test program.
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(*this / name, std::ios::binary);
  out << content;
  // Flushing pushes out buffered bytes, so a failed open and a full disk both show here.
  if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

void TempDir::write_executable(const std::string& name, const std::string& content) const {
  write(name, content);
  fs::permissions(*this / name, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
}

void TempDir::mkdir(const std::string& name) const { fs::create_directories(*this / name); }

void TempDir::link(const std::string& target, const std::string& name) const {
  // The target is stored as given, so a relative one resolves from the link's own directory.
  fs::create_symlink(target, *this / name);
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened reads as an empty string.
  text << in.rdbuf();
  return text.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(*this / name, ignored));
}

}  // namespace kvl
