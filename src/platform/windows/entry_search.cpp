#include "platform/windows/entry_search.h"

#include <algorithm>
#include <cwchar>

#include "platform/windows/handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_failure.h"
#include "rules/dos_names.h"

namespace kvl {

namespace {

// 100-nanosecond intervals from 1601 to 1970.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

bool is_hidden_or_system(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

bool is_dots(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

DosEntry make_entry(std::string name, const WIN32_FIND_DATAW& data) {
  DosEntry entry;
  entry.name = std::move(name);
  entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!entry.is_directory) {
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  entry.mtime = (ticks - kEpochDifference) / 10000000;
  return entry;
}

bool is_nothing_there(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return true;
    default: return false;
  }
}

struct Candidate {
  NameKey key;
  std::wstring host;  // the host's spelling: case twins (wine on a Linux
                      // directory) show once, the first in order
  DosEntry entry;
};

std::vector<DosEntry> list_directory(const std::wstring& directory, std::string_view pattern) {
  const DosPattern mask(pattern);
  WIN32_FIND_DATAW data;
  FindHandle search(::FindFirstFileExW((directory + L"*").c_str(), FindExInfoStandard, &data,
                                       FindExSearchNameMatch, nullptr, 0));
  // Nothing there (an empty root), or a directory on the way missing, lists
  // nothing; a directory that can't be read is not an empty one.
  if (!search.valid()) {
    if (is_nothing_there(::GetLastError())) return {};
    raise_last_error(RaisePosition::ListDirectoryUnreadable);
  }

  std::vector<DosEntry> dots;
  std::vector<Candidate> candidates;
  do {
    if (is_hidden_or_system(data.dwFileAttributes)) continue;
    if (is_dots(data.cFileName)) {
      std::string name = std::wcscmp(data.cFileName, L".") == 0 ? "." : "..";
      if (mask.matches(name_key(name))) dots.push_back(make_entry(std::move(name), data));
      continue;
    }
    std::optional<std::string> name = dos_name_of(data);
    if (!name) continue;
    NameKey key = name_key(*name);
    if (!mask.matches(key)) continue;
    candidates.push_back(Candidate{key, data.cFileName, make_entry(std::move(*name), data)});
  } while (::FindNextFileW(search.get(), &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES)
    raise_last_error(RaisePosition::ListDirectoryReadError);

  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.host < b.host;
  });
  // "." before "..", both before every other entry.
  std::sort(dots.begin(), dots.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.name.size() < b.name.size(); });

  std::vector<DosEntry> result = std::move(dots);
  result.reserve(result.size() + candidates.size());
  const NameKey* shown = nullptr;
  for (Candidate& candidate : candidates) {
    if (shown != nullptr && *shown == candidate.key) continue;
    result.push_back(std::move(candidate.entry));
    shown = &candidate.key;
  }
  return result;
}

// The host ignores trailing blanks and dots of a path's last component
// only; a directory on the way is named without them too, so that "DATA "
// names one directory whether it is searched or listed.
std::string_view without_trailing_blanks(std::string_view component) {
  while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
  if (component.size() > 1 && component.back() == '.' && component != "..") {
    component.remove_suffix(1);
    while (!component.empty() && component.back() == ' ') component.remove_suffix(1);
  }
  return component;
}

}  // namespace

std::optional<std::wstring> drive_directory(char drive) {
  drive = upper_ascii(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  if ((::GetLogicalDrives() & (1u << (drive - 'A'))) == 0) return std::nullopt;
  // "X:" alone names the drive's current directory (the "=X:" entry of the
  // environment, or the process's own for the current drive).
  const wchar_t name[] = {static_cast<wchar_t>(drive), L':', L'\0'};
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFullPathNameW(name, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

std::optional<std::wstring> search_directory(const SearchPath& path, std::size_t count) {
  std::wstring directory;
  if (path.from_root) {
    directory = {static_cast<wchar_t>(upper_ascii(path.drive)), L':', L'\\'};
    if (!drive_directory(path.drive)) return std::nullopt;
  } else {
    std::optional<std::wstring> current = drive_directory(path.drive);
    if (!current) return std::nullopt;
    directory = std::move(*current);
    if (directory.back() != L'\\') directory += L'\\';
    // The host folds each ".." with the component before it, as DOS does.
    for (unsigned i = 0; i < path.parents; ++i) directory += L"..\\";
  }
  for (std::size_t i = 0; i < count && i < path.components.size(); ++i) {
    // An empty component names nothing; the host would read "\\" as "\".
    const std::string_view component = without_trailing_blanks(path.components[i]);
    if (component.empty()) return std::nullopt;
    directory += wide_from_cp437(component);
    directory += L'\\';
  }
  return directory;
}

std::optional<std::string> dos_name_of(const WIN32_FIND_DATAW& data) {
  if (std::optional<std::string> own = cp437_from_wide(data.cFileName); own && is_dos_name(*own)) {
    return upper_ascii(*own);
  }
  if (data.cAlternateFileName[0] != L'\0') {
    std::optional<std::string> alternate = cp437_from_wide(data.cAlternateFileName);
    if (alternate && is_dos_name(*alternate)) return upper_ascii(*alternate);
  }
  return std::nullopt;
}

std::vector<DosEntry> find_windows_entries(const SearchPath& path) {
  if (path.components.empty()) return {};
  const std::size_t last = path.components.size() - 1;
  std::optional<std::wstring> directory = search_directory(path, last);
  if (!directory) return {};

  const std::string& component = path.components[last];
  if (has_wildcards(component)) return list_directory(*directory, component);

  // One name: the host finds it by its own or its short name, without case.
  WIN32_FIND_DATAW data;
  FindHandle search(::FindFirstFileExW((*directory + wide_from_cp437(component)).c_str(),
                                       FindExInfoStandard, &data, FindExSearchNameMatch, nullptr,
                                       0));
  // Only "no such entry" is nothing there: a name that can't be looked up
  // (access refused, no handle left) is a failure, not an empty result.
  if (!search.valid()) {
    if (is_nothing_there(::GetLastError())) return {};
    raise_last_error(RaisePosition::ListNameUnreadable);
  }
  if (is_hidden_or_system(data.dwFileAttributes)) return {};
  // A name with no DOS form still names the entry; it shows as typed.
  std::optional<std::string> name = dos_name_of(data);
  return {make_entry(name ? *name : component, data)};
}

std::uint64_t windows_free_space(const SearchPath& path) {
  std::size_t depth = path.components.empty() ? 0 : path.components.size() - 1;
  std::optional<std::wstring> directory = search_directory(path, depth);
  ULARGE_INTEGER available{};
  if (!directory || !::GetDiskFreeSpaceExW(directory->c_str(), &available, nullptr, nullptr))
    return 0;
  return available.QuadPart;
}

}  // namespace kvl
