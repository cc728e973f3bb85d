/*
 * Takes only the exact text "/?" as a help request; no path requests the version.
 */
#include "platform/help_request.h"

namespace kvl {

bool is_help_request(std::string_view target_path) { return target_path == "/?"; }

bool is_version_request(std::string_view /*target_path*/) { return false; }

std::string_view version_line() { return "kvl " KVL_VERSION "\n"; }

}  // namespace kvl
