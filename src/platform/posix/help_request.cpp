#include "platform/help_request.h"

namespace kvl {

// The target path is upper-cased already.
bool is_help_request(std::string_view target_path) {
  return target_path == "/?" || target_path == "--HELP";
}

}  // namespace kvl
