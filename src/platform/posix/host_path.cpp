#include "platform/posix/host_path.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dos/dos_names.h"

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

bool is_single_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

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
  return ::fstatat(directory, name, &status, 0) == 0;
}

bool is_searchable(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode); }

std::optional<std::string> first_without_case(int directory, std::string_view name,
                                              const std::function<bool(const char*)>& accept) {
  std::optional<std::string> best;
  DirectoryStream stream(directory);
  while (const dirent* entry = stream.next()) {
    if (!equal_without_case(entry->d_name, name)) continue;
    if (best && std::strcmp(entry->d_name, best->c_str()) >= 0) continue;
    if (accept(entry->d_name)) best = entry->d_name;
  }
  return best;
}

std::optional<HostEntry> resolve_component(int directory, std::string_view component) {
  for (std::string_view spelling : spellings(component)) {
    if (!is_single_name(spelling) || is_hidden_name(spelling)) continue;
    HostEntry found;
    found.name = spelling;
    if (stat_entry(directory, found.name.c_str(), found.status) && is_searchable(found.status)) return found;

    struct stat status {};
    std::optional<std::string> name = first_without_case(directory, spelling, [&](const char* host) {
      if (!stat_entry(directory, host, status) || !is_searchable(status)) return false;
      found.status = status;
      return true;
    });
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
  return first_without_case(directory, name, [](const char*) { return true; });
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

Descriptor open_search_directory(const SearchPath& path, std::size_t count) {
  Descriptor directory = open_start_directory(path);
  for (std::size_t i = 0; i < count && i < path.components.size() && directory.valid(); ++i) {
    const std::string& component = path.components[i];
    if (has_wildcards(component)) return Descriptor();
    std::optional<HostEntry> entry = resolve_component(directory.get(), component);
    if (!entry || !S_ISDIR(entry->status.st_mode)) return Descriptor();
    directory = open_directory_at(directory.get(), entry->name.c_str());
  }
  return directory;
}

}  // namespace kvl
