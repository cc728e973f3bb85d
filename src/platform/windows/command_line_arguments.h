#pragma once
// A Windows program gets one command line; its arguments are what the C
// run-time makes of it. kvl.exe and kvlcmd.exe take their arguments the
// same way, so that a quoted path ("C:\My Files", as tab completion and a
// batch file's "%~1" write it) is one argument without its quotes.

#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// The arguments after the program's name, by the C run-time's rules:
// blanks and tabs separate; quotes group and are removed, "" inside quotes
// is one quote; 2n backslashes before a quote are n backslashes, 2n+1 are
// n backslashes and a literal quote; other backslashes are literal. The
// program's name itself ends at the first blank or tab outside quotes,
// with no backslash rules.
std::vector<std::wstring> command_line_arguments(std::wstring_view line);

// A command line that command_line_arguments takes apart into exactly
// `arguments`: each after one blank, quoted where it must be.
std::wstring quoted_arguments(const std::vector<std::wstring>& arguments);

}  // namespace kvl
