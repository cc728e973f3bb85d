#include "platform/posix/host_path.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/errno_failure.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

// A descriptor that only walks: a directory that may be passed through but
// not read can still be on the way.
#ifdef O_PATH
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// What a typed component may stand for, in order: as typed, without its
// trailing blanks, and without a closing "." after that ("NEWS." is NEWS).
std::vector<std::string_view> spellings(std::string_view component) {
  std::vector<std::string_view> result{component};
  std::string_view rest = component;
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (rest.size() != component.size()) result.push_back(rest);
  if (!rest.empty() && rest.back() == '.' && rest != "." && rest != "..") {
    rest.remove_suffix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    result.push_back(rest);
  }
  return result;
}

// Names with more letters than this are matched by reading the directory.
constexpr std::size_t kMostLettersAsked = 5;

bool is_single_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

bool is_missing_error(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == ENAMETOOLONG;
}

void raise_unless_missing(int error_number) {
  if (!is_missing_error(error_number)) raise_errno(error_number, RaisePosition::SearchWalkError);
}

DirectoryStream::DirectoryStream(int directory) {
  Descriptor own(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.valid()) {
    error_ = errno;
    return;
  }
  stream_ = ::fdopendir(own.get());
  if (stream_ != nullptr) {
    own.release();
  } else {
    error_ = errno;
  }
}

DirectoryStream::~DirectoryStream() {
  if (stream_ != nullptr) ::closedir(stream_);
}

const dirent* DirectoryStream::next() {
  if (stream_ == nullptr) return nullptr;
  errno = 0;  // readdir tells the end from an error only by errno
  const dirent* entry = ::readdir(stream_);
  if (entry == nullptr && errno != 0) error_ = errno;
  return entry;
}

bool stat_entry(int directory, const char* name, struct stat& status) {
  if (::fstatat(directory, name, &status, 0) == 0) return true;
  // A link in a loop leads nowhere, as a dangling one does: neither is an
  // entry, and neither may end a listing of the entries that are there.
  if (errno == ELOOP) errno = ENOENT;
  return false;
}

bool is_searchable(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
}

std::optional<std::string> first_without_case(int directory, std::string_view name,
                                              const std::function<bool(const char*)>& accept,
                                              int& error) {
  error = 0;
  std::optional<std::string> best;
  // No host name holds these.
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return best;

  // A name of few letters has few spellings: asking for each, in byte order,
  // costs less than reading a large directory through ("/tmp" may hold
  // hundreds of entries). The directory must still be readable, as it must
  // be for a read through.
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upper_ascii(name[i]) >= 'A' && upper_ascii(name[i]) <= 'Z') letters.push_back(i);
  }
  if (letters.size() <= kMostLettersAsked) {
    if (!Descriptor(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)).valid()) {
      error = errno;
      return best;
    }
    // Upper-case letters sort before lower-case ones: counting up, with the
    // first letter as the highest bit, gives the spellings in byte order.
    std::string spelling(name);
    for (unsigned lower = 0; lower < (1u << letters.size()); ++lower) {
      for (std::size_t j = 0; j < letters.size(); ++j) {
        const char upper = upper_ascii(name[letters[j]]);
        const bool is_lower = (lower >> (letters.size() - 1 - j)) & 1u;
        spelling[letters[j]] = is_lower ? static_cast<char>(upper + 32) : upper;
      }
      struct stat status {};
      if (::fstatat(directory, spelling.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (accept(spelling.c_str())) return spelling;
      } else if (!is_missing_error(errno)) {
        error = errno;
        return best;
      }
    }
    return best;
  }

  DirectoryStream stream(directory);
  while (const dirent* entry = stream.next()) {
    if (!equal_without_case(entry->d_name, name)) continue;
    if (best && std::strcmp(entry->d_name, best->c_str()) >= 0) continue;
    if (accept(entry->d_name)) best = entry->d_name;
  }
  error = stream.error();
  return best;
}

std::optional<HostEntry> resolve_component(int directory, std::string_view component) {
  for (std::string_view spelling : spellings(component)) {
    if (!is_single_name(spelling) || is_hidden_name(spelling)) continue;
    HostEntry found;
    found.name = spelling;
    if (stat_entry(directory, found.name.c_str(), found.status)) {
      if (is_searchable(found.status)) return found;
    } else {
      raise_unless_missing(errno);
    }

    struct stat status {};
    int error = 0;
    std::optional<std::string> name = first_without_case(
        directory, spelling,
        [&](const char* host) {
          if (!stat_entry(directory, host, status)) {
            raise_unless_missing(errno);
            return false;
          }
          if (!is_searchable(status)) return false;
          found.status = status;
          return true;
        },
        error);
    // A directory that can't be read may hold the entry in another case.
    if (error != 0) raise_unless_missing(error);
    if (name) {
      found.name = std::move(*name);
      return found;
    }
  }
  return std::nullopt;
}

std::optional<std::string> resolve_file_name(int directory, std::string_view name) {
  if (!is_single_name(name)) return std::nullopt;
  // The DOS spelling is the upper-case one, whatever case the name is given
  // in: "dirs.lst" must find the same file as "DIRS.LST", not a twin.
  std::string exact = upper_ascii(name);
  struct stat status {};
  if (::fstatat(directory, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  // A directory that can't be read (written only) gets the name as given.
  int error = 0;
  return first_without_case(
      directory, name, [](const char*) { return true; }, error);
}

Descriptor open_directory_at(int directory, const char* name) {
  return Descriptor(::openat(directory, name, kWalkFlags));
}

Descriptor open_start_directory(const SearchPath& path) {
  if (path.from_root) return open_directory_at(AT_FDCWD, "/");
  Descriptor directory = open_directory_at(AT_FDCWD, ".");
  for (unsigned i = 0; i < path.parents && directory.valid(); ++i) {
    directory = open_directory_at(directory.get(), "..");
  }
  return directory;
}

Descriptor SearchWalks::open(const SearchPath& path, std::size_t count) {
  count = std::min(count, path.components.size());
  Descriptor start = open_start_directory(path);
  if (!start.valid()) {
    raise_unless_missing(errno);
    return Descriptor();
  }
  struct stat now {};
  struct stat kept {};
  const bool same_start = !steps_.empty() && path.from_root == from_root_ &&
                          path.parents == parents_ && path.drive == drive_ &&
                          ::fstat(start.get(), &now) == 0 &&
                          ::fstat(steps_.front().get(), &kept) == 0 && now.st_dev == kept.st_dev &&
                          now.st_ino == kept.st_ino;
  if (!same_start) {
    from_root_ = path.from_root;
    parents_ = path.parents;
    drive_ = path.drive;
    components_.clear();
    steps_.clear();
    steps_.push_back(std::move(start));
    leaf_.reset();
  }

  std::size_t shared = 0;
  while (shared < components_.size() && shared < count &&
         components_[shared] == path.components[shared]) {
    ++shared;
  }
  components_.resize(shared);
  steps_.resize(shared + 1);
  if (shared < leaf_depth_) leaf_.reset();
  for (std::size_t i = shared; i < count; ++i) {
    const std::string& component = path.components[i];
    if (has_wildcards(component)) return Descriptor();
    const bool kept = leaf_ && i == leaf_depth_ && component == leaf_component_;
    std::optional<HostEntry> entry =
        kept ? *leaf_ : resolve_component(steps_.back().get(), component);
    if (!entry || !S_ISDIR(entry->status.st_mode)) return Descriptor();
    Descriptor next = open_directory_at(steps_.back().get(), entry->name.c_str());
    if (!next.valid()) {
      raise_unless_missing(errno);
      return Descriptor();
    }
    components_.push_back(component);
    steps_.push_back(std::move(next));
  }
  Descriptor result(::fcntl(steps_[count].get(), F_DUPFD_CLOEXEC, 0));
  if (!result.valid()) raise_errno(errno, RaisePosition::SearchWalkError);
  return result;
}

std::optional<HostEntry> SearchWalks::resolve_last(const SearchPath& path) {
  if (path.components.empty()) return std::nullopt;
  const std::size_t depth = path.components.size() - 1;
  const std::string& component = path.components[depth];
  Descriptor directory = open(path, depth);
  if (!directory.valid()) return std::nullopt;
  if (!leaf_ || leaf_depth_ != depth || leaf_component_ != component) {
    leaf_ = resolve_component(directory.get(), component);
    leaf_component_ = component;
    leaf_depth_ = depth;
  }
  return *leaf_;
}

}  // namespace kvl
