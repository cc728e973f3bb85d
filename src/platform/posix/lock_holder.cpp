#include "platform/posix/lock_holder.h"

#include <dirent.h>
#include <unistd.h>
#if __has_include(<sys/sysmacros.h>)
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kvl {

namespace {

// The next blank-separated word of `text`, taken off its front.
std::string_view next_word(std::string_view& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The whole of `text` as a number of `T`, or nothing (out of range too).
template <typename T>
std::optional<T> number(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The parent of process `pid`, from the last ")" of its stat line on (the
// name before it may hold anything): "<pid> (<name>) <state> <ppid> ...".
std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(line).substr(name_end + 1);
  next_word(rest);  // the state
  return number<pid_t>(next_word(rest));
}

bool is_ancestor(pid_t holder) {
  pid_t pid = ::getppid();
  // A bound against a table that changes under the walk.
  for (int step = 0; step < 4096 && pid > 0; ++step) {
    if (pid == holder) return true;
    const std::optional<pid_t> parent = parent_of(pid);
    if (!parent) return false;
    pid = *parent;
  }
  return false;
}

}  // namespace

bool has_open(pid_t pid, const struct stat& identity) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  std::unique_ptr<DIR, int (*)(DIR*)> descriptors(::opendir(folder.c_str()), ::closedir);
  if (!descriptors) return false;
  while (const dirent* entry = ::readdir(descriptors.get())) {
    struct stat target {};
    if (entry->d_name[0] == '.') continue;
    if (::stat((folder + "/" + entry->d_name).c_str(), &target) == 0 &&
        target.st_dev == identity.st_dev && target.st_ino == identity.st_ino)
      return true;
  }
  return false;
}

std::optional<LockTableEntry> parse_lock_table_line(std::string_view line) {
  std::string_view rest = line;
  const std::string_view index = next_word(rest);
  if (index.size() < 2 || index.back() != ':') return std::nullopt;
  const std::string_view kind = next_word(rest);
  if (kind == "->") return std::nullopt;  // waiting, not held
  // The directory lock is a flock; POSIX and OFD locks never stand in its way.
  if (kind != "FLOCK") return std::nullopt;
  next_word(rest);  // ADVISORY or MANDATORY
  next_word(rest);  // READ or WRITE
  const std::optional<pid_t> holder = number<pid_t>(next_word(rest));
  if (!holder || *holder <= 0) return std::nullopt;
  const std::string_view file = next_word(rest);
  const std::size_t first = file.find(':');
  const std::size_t second = file.find(':', first == std::string_view::npos ? 0 : first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto major = number<unsigned long>(file.substr(0, first), 16);
  const auto minor = number<unsigned long>(file.substr(first + 1, second - first - 1), 16);
  const auto inode = number<unsigned long long>(file.substr(second + 1));
  if (!major || !minor || !inode) return std::nullopt;
  return LockTableEntry{*holder, *major, *minor, *inode};
}

bool locked_by_an_ancestor(const struct stat& identity) {
  std::ifstream table("/proc/locks");
  std::string line;
  while (std::getline(table, line)) {
    const std::optional<LockTableEntry> entry = parse_lock_table_line(line);
    if (!entry || entry->inode != static_cast<unsigned long long>(identity.st_ino)) continue;
    const bool same_device = entry->major == static_cast<unsigned long>(major(identity.st_dev)) &&
                             entry->minor == static_cast<unsigned long>(minor(identity.st_dev));
    if (!same_device && !has_open(entry->holder, identity)) continue;
    if (is_ancestor(entry->holder)) return true;
  }
  return false;
}

}  // namespace kvl
