/*
 * True only for exactly "/?", with nothing before or after it.
 */
#include "platform/help_request.h"

namespace kvl {

bool is_help_request(std::string_view target_path) { return target_path == "/?"; }

}  // namespace kvl
