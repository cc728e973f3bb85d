#pragma once
// The command lines that ask kvl for its usage screen rather than name a
// directory.

#include <string_view>

namespace kvl {

// Whether the target path asks for help: "/?", as DOS programs take it, on
// every host, and each host's own spelling beside it (POSIX: "--help", in
// any case). One definition per host.
bool is_help_request(std::string_view target_path);

}  // namespace kvl
