#pragma once
// Looking up the environment that System::environment() gives.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// The value of the first entry "NAME=value" whose name is exactly `name`
// (case counts); nothing when there is none. An empty value is a value.
std::optional<std::string> environment_value(const std::vector<std::string>& environment,
                                             std::string_view name);

}  // namespace kvl
