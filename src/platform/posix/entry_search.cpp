#include "platform/posix/entry_search.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/errno_failure.h"
#include "platform/posix/host_path.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

// One listing candidate, kept without heap memory: a directory may hold
// 100,000 entries, and only 8.3 names (at most 12 bytes) get this far.
struct Candidate {
  NameKey key;
  char host[13];
  unsigned char host_size;
};

bool before(const Candidate& a, const Candidate& b) {
  if (int order = std::memcmp(a.key.data(), b.key.data(), a.key.size())) return order < 0;
  return std::strcmp(a.host, b.host) < 0;  // case twins: the first in byte order wins
}

// d_type names a system entry without a stat; links and unknowns need one.
bool is_system_type(unsigned char type) {
  return type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK;
}

DosEntry make_entry(std::string name, const struct stat& status) {
  DosEntry entry;
  entry.name = std::move(name);
  entry.is_directory = S_ISDIR(status.st_mode);
  entry.size = entry.is_directory ? 0 : static_cast<std::uint64_t>(status.st_size);
  entry.mtime = status.st_mtime;
  return entry;
}

bool is_root(int directory) {
  struct stat here {};
  struct stat root {};
  return ::fstat(directory, &here) == 0 && ::stat("/", &root) == 0 && here.st_dev == root.st_dev &&
         here.st_ino == root.st_ino;
}

}  // namespace

std::vector<DosEntry> list_directory(int directory, std::string_view pattern) {
  const DosPattern mask(pattern);
  std::vector<DosEntry> result;
  // A directory that can't be read is not an empty one: its listing fails.
  DirectoryStream stream(directory);
  if (!stream.is_open()) raise_errno(stream.error(), RaisePosition::ListDirectoryUnreadable);

  // The root has no "." and ".."; every other directory has them, whether
  // or not its file system reports them.
  if (!is_root(directory)) {
    for (const char* dots : {".", ".."}) {
      struct stat status {};
      if (!mask.matches(name_key(dots))) continue;
      if (stat_entry(directory, dots, status)) {
        result.push_back(make_entry(dots, status));
      } else {
        raise_unless_missing(errno);
      }
    }
  }

  std::vector<Candidate> candidates;
  while (const dirent* entry = stream.next()) {
    const char* name = entry->d_name;
    if (name[0] == '.') continue;  // ".", ".." (above) and hidden names
    std::size_t size = std::strlen(name);
    if (size > 12 || !is_dos_name(std::string_view(name, size))) continue;
    if (is_system_type(entry->d_type)) continue;
    Candidate candidate;
    char upper[12];
    for (std::size_t i = 0; i < size; ++i) upper[i] = upper_ascii(name[i]);
    candidate.key = name_key(std::string_view(upper, size));
    if (!mask.matches(candidate.key)) continue;
    std::memcpy(candidate.host, name, size + 1);
    candidate.host_size = static_cast<unsigned char>(size);
    candidates.push_back(candidate);
  }
  if (stream.error() != 0) raise_errno(stream.error(), RaisePosition::ListDirectoryReadError);
  std::sort(candidates.begin(), candidates.end(), before);

  result.reserve(result.size() + candidates.size());
  const NameKey* shown = nullptr;  // the key of the last entry listed
  for (const Candidate& candidate : candidates) {
    if (shown != nullptr && *shown == candidate.key) continue;
    struct stat status {};
    // Gone since it was read, or a dangling link: not there. Any other
    // error is no listing.
    if (!stat_entry(directory, candidate.host, status)) {
      raise_unless_missing(errno);
      continue;
    }
    if (!is_searchable(status)) continue;
    result.push_back(
        make_entry(upper_ascii(std::string_view(candidate.host, candidate.host_size)), status));
    shown = &candidate.key;
  }
  return result;
}

std::vector<DosEntry> find_dos_entries(const SearchPath& path, SearchWalks& walks) {
  if (path.components.empty()) return {};
  const std::string& component = path.components.back();
  if (has_wildcards(component)) {
    Descriptor directory = walks.open(path, path.components.size() - 1);
    if (!directory.valid()) return {};
    return list_directory(directory.get(), component);
  }

  std::vector<DosEntry> result;
  if (std::optional<HostEntry> entry = walks.resolve_last(path)) {
    result.push_back(make_entry(upper_ascii(entry->name), entry->status));
  }
  return result;
}

std::uint64_t free_space_of(const SearchPath& path, SearchWalks& walks) {
  std::size_t depth = path.components.empty() ? 0 : path.components.size() - 1;
  Descriptor directory = walks.open(path, depth);
  struct statvfs status {};
  if (!directory.valid() || ::fstatvfs(directory.get(), &status) != 0) return 0;
  return available_bytes(status);
}

std::uint64_t available_bytes(const struct statvfs& status) {
  return static_cast<std::uint64_t>(status.f_bavail) * static_cast<std::uint64_t>(status.f_frsize);
}

}  // namespace kvl
