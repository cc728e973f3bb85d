#include "platform/help_request.h"

namespace kvl {

// The target path is upper-cased already.
bool is_help_request(std::string_view target_path) {
  return target_path == "/?" || target_path == "--HELP";
}

bool is_version_request(std::string_view target_path) { return target_path == "--VERSION"; }

std::string_view version_line() { return "kvl " KVL_VERSION "\n"; }

}  // namespace kvl
