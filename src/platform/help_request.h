#pragma once
// The command lines that ask kvl for its usage screen or its version rather
// than name a directory.

#include <string_view>

namespace kvl {

// Whether the target path asks for help: "/?", as DOS programs take it, on
// every host, and each host's own spelling beside it (POSIX: "--help", in
// any case). One definition per host.
bool is_help_request(std::string_view target_path);

// Whether the target path asks for the version (POSIX: "--version", in any
// case). Windows and DOS have no such request: there it is a path like any
// other, as a batch file may name a directory so. One definition per host.
bool is_version_request(std::string_view target_path);

// What a version request prints: "kvl <version>" and a line feed.
std::string_view version_line();

}  // namespace kvl
