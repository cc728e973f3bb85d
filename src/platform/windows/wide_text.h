#pragma once
// Text between the program's bytes and the UTF-16 of the Windows API. DOS
// text (names, the command tail, the listing command) is code page 437
// through the fixed table; host paths that never pass through DOS rules
// (the interpreter, the program's own directory, the environment) are UTF-8,
// so that no character of them is lost.

#include <optional>
#include <string>
#include <string_view>

namespace kvl {

std::wstring wide_from_cp437(std::string_view text);
// Nothing when a character is outside code page 437.
std::optional<std::string> cp437_from_wide(std::wstring_view text);
// Each character outside code page 437 as `substitute`.
std::string cp437_from_wide(std::wstring_view text, char substitute);

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace kvl
