#pragma once
// Typed DOS components resolved to host entries, one directory at a time:
// the exact spelling first, else the first entry in byte order of the host
// names that matches without case.

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/system.h"

namespace kvl {

// Reads the entries of a directory once, through a descriptor of its own.
class DirectoryStream {
 public:
  explicit DirectoryStream(int directory);
  ~DirectoryStream();
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  bool is_open() const { return stream_ != nullptr; }
  // Why it could not be opened, or why reading stopped early; 0 if neither.
  int error() const { return error_; }
  // The next entry, or nullptr at the end (or on a read error).
  const dirent* next();

 private:
  DIR* stream_ = nullptr;
  int error_ = 0;
};

struct HostEntry {
  std::string name;       // the host's spelling
  struct stat status {};  // symbolic links followed
};

// stat of `name` in `directory`, symbolic links followed; a link that
// leads nowhere (dangling, or in a loop) fails as "no such entry".
bool stat_entry(int directory, const char* name, struct stat& status);

// A file or a directory: what a search may match. Anything else is a
// system entry.
bool is_searchable(const struct stat& status);

// "No such entry": the only error that means nothing is there. Any other
// (access refused, no descriptor left, an I/O error) is an error.
bool is_missing_error(int error_number);
// Raises the error unless it is "no such entry".
void raise_unless_missing(int error_number);

// The first entry of `directory`, in byte order of the host names, whose name
// equals `name` without case and that `accept` admits (asked only for
// names that would come first). `error`: why the directory could not be
// read through, 0 if it could.
std::optional<std::string> first_without_case(int directory, std::string_view name,
                                              const std::function<bool(const char*)>& accept,
                                              int& error);

// The entry that a typed component names: a file or directory that is not
// hidden. Trailing blanks (and then a closing ".") of the component are
// ignored when nothing matches it as typed. Raises on an error other than
// "no such entry" (a directory on the way that can't be searched or read).
std::optional<HostEntry> resolve_component(int directory, std::string_view component);

// The host name of a file named `name`: its exact (upper-case) DOS spelling,
// else the first entry in byte order that matches without case, of any
// kind; nothing when neither exists.
std::optional<std::string> resolve_file_name(int directory, std::string_view name);

// Opens a directory to walk through, search or create in: it need not be
// readable (`directory` may be AT_FDCWD).
Descriptor open_directory_at(int directory, const char* name);

// Where `path` starts: "/" or the working directory, `parents` levels up.
Descriptor open_start_directory(const SearchPath& path);

// Opens the directories that search paths lead to, keeping each step of the
// last walk and the last component resolved at its end: a search and then
// the free space beside it, or a directory and then its entries, walk the
// same components again, and every component not typed in its host case
// makes a walk read its parent directory through.
// What is kept belongs to one System's run: a walk starts afresh once the
// start directory (the working directory, or "/") is another one.
class SearchWalks {
 public:
  // The directory that the first `count` components of `path` lead to; not
  // valid when one of them is missing or is not a directory. Raises on any
  // other error (no descriptor left, access refused on the way).
  Descriptor open(const SearchPath& path, std::size_t count);
  // The entry that the last component of `path` (no wildcards) names in the
  // directory the others lead to; nothing when either is missing.
  std::optional<HostEntry> resolve_last(const SearchPath& path);

 private:
  bool from_root_ = false;
  unsigned parents_ = 0;
  char drive_ = 0;
  std::vector<std::string> components_;  // the components walked
  std::vector<Descriptor> steps_;        // steps_[i]: after i of them
  // What `leaf_component_` resolved to in steps_[leaf_depth_], found or not;
  // dropped once that step is.
  std::optional<std::optional<HostEntry>> leaf_;
  std::string leaf_component_;
  std::size_t leaf_depth_ = 0;
};

}  // namespace kvl
