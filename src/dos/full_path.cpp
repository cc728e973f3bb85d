#include "dos/full_path.h"

#include <algorithm>
#include <vector>

#include "dos/dos_names.h"

namespace kvl {

namespace {

bool is_forbidden(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|': return true;
    default: return false;
  }
}

// A typed component is acceptable as a name: no three leading dots, no
// second dot after the name, nothing but dots after a leading "." or "..".
// An empty one (two separators in a row) is kept: it names nothing, so the
// search finds nothing.
bool is_valid_component(const std::string& name) {
  if (name.empty()) return true;
  if (name[0] == '.') return name == "." || name == "..";
  std::size_t dot = name.find('.');
  return dot == std::string::npos || name.find('.', dot + 1) == std::string::npos;
}

struct Piece {
  std::string name;
  char separator = 0;  // the "\" or "/" that closed it; 0 for the last one
  bool from_working_directory = false;
};

}  // namespace

bool FullPath::ends_with_separator() const {
  return !text.empty() && is_path_separator(text.back());
}

namespace {

bool names_drive(std::string_view target) { return target.size() >= 2 && target[1] == ':'; }

}  // namespace

char drive_of(std::string_view target, char current_drive) {
  return names_drive(target) ? upper_ascii(target[0]) : current_drive;
}

FullPath form_full_path(std::string_view target, char drive,
                        const std::optional<std::string>& directory) {
  FullPath result;
  std::string_view rest = target;
  if (names_drive(rest)) rest.remove_prefix(2);
  result.drive = drive;
  result.search.drive = result.drive;
  if (!directory) {
    result.error = FullPathError::NoSuchDrive;
    return result;
  }
  result.current_directory = *directory;

  std::string head = std::string(1, result.drive) + ":";
  std::vector<Piece> pieces;
  std::size_t longest = 0;
  auto length = [&]() {
    std::size_t n = head.size() + 1;
    for (const Piece& piece : pieces) n += piece.name.size() + (piece.separator ? 1 : 0);
    return n;
  };

  char root_separator = '\\';
  if (rest.empty() || !is_path_separator(rest[0])) {
    // Relative: the drive's current directory comes first.
    std::string_view dir = *directory;
    while (!dir.empty()) {
      std::size_t end = dir.find('\\');
      Piece piece{std::string(dir.substr(0, end)), '\\', true};
      pieces.push_back(piece);
      dir = end == std::string_view::npos ? std::string_view() : dir.substr(end + 1);
    }
    result.search.from_root = false;
  } else {
    root_separator = rest[0];
    rest.remove_prefix(1);
    result.search.from_root = true;
  }
  longest = length();

  auto malformed = [&]() {
    result.error = FullPathError::Malformed;
    return result;
  };

  std::string name;
  auto close_component = [&](char separator) -> bool {
    if (!is_valid_component(name)) return false;
    if (name == "..") {
      if (pieces.empty()) return false;  // above the root
      if (pieces.back().from_working_directory) ++result.search.parents;
      pieces.pop_back();
    } else if (name != ".") {
      pieces.push_back(Piece{name, separator, false});
    }
    name.clear();
    return true;
  };

  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = upper_ascii(rest[i]);
    if (is_path_separator(c)) {
      if (!close_component(c)) return malformed();
    } else {
      if (is_forbidden(c)) return malformed();
      name += c;
      if (name.size() >= 3 && name.compare(0, 3, "...") == 0) return malformed();
    }
    longest = std::max(longest, length() + name.size());
  }
  if (!name.empty() && !close_component(0)) return malformed();
  if (longest > kMaxFullPath) return malformed();

  // A "." or ".." at the end leaves the last kept component closed by its
  // separator, so the path still names a directory.
  result.text = head + root_separator;
  for (const Piece& piece : pieces) {
    result.text += piece.name;
    if (piece.separator) result.text += piece.separator;
    if (!piece.from_working_directory) result.search.components.push_back(piece.name);
  }
  if (result.text.size() > kMaxFullPath) return malformed();
  return result;
}

}  // namespace kvl
