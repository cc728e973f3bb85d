#include "rules/full_path.h"

#include <utility>
#include <vector>

#include "rules/dos_names.h"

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
  // The length of the full path as formed so far, kept as pieces come and
  // go: the limit holds at every step, and a path far past it (a tail of
  // 512 KB of "/") ends as soon as it is passed.
  std::size_t length = head.size() + 1;
  auto piece_length = [](const Piece& piece) {
    return piece.name.size() + (piece.separator ? 1 : 0);
  };
  auto add_piece = [&](Piece piece) {
    length += piece_length(piece);
    pieces.push_back(std::move(piece));
  };
  auto malformed = [&]() {
    result.error = FullPathError::Malformed;
    return result;
  };

  char root_separator = '\\';
  if (rest.empty() || !is_path_separator(rest[0])) {
    // Relative: the drive's current directory comes first.
    std::string_view dir = *directory;
    while (!dir.empty()) {
      std::size_t end = dir.find('\\');
      add_piece(Piece{std::string(dir.substr(0, end)), '\\', true});
      dir = end == std::string_view::npos ? std::string_view() : dir.substr(end + 1);
    }
    result.search.from_root = false;
  } else {
    root_separator = rest[0];
    rest.remove_prefix(1);
    result.search.from_root = true;
  }
  if (length > kMaxFullPath) return malformed();

  std::string name;
  auto close_component = [&](char separator) -> bool {
    if (!is_valid_component(name)) return false;
    if (name == "..") {
      if (pieces.empty()) return false;  // above the root
      if (pieces.back().from_working_directory) ++result.search.parents;
      length -= piece_length(pieces.back());
      pieces.pop_back();
    } else if (name != ".") {
      add_piece(Piece{name, separator, false});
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
    if (length + name.size() > kMaxFullPath) return malformed();
  }
  if (!name.empty() && !close_component(0)) return malformed();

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
