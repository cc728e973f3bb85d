#pragma once
// Files through DOS handles (AH=3Ch create, 3Dh open, 3Fh read, 40h
// write, 3Eh close, 41h delete). DOS's own read-only attribute refuses.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/system.h"

namespace kvl::dos {

std::unique_ptr<File> open_file_for_reading(std::string_view name);
std::unique_ptr<File> open_file_for_writing(std::string_view name);
std::optional<Failure> delete_file(std::string_view name);
// Whether an entry of that name is there, of any attribute (43h): a
// hidden or system file that 41h does not delete included.
bool file_exists(std::string_view name);

// Writes to a handle that the program did not open (1 and 2); a failed
// write is lost.
void write_handle(std::uint16_t handle, std::string_view bytes);

}  // namespace kvl::dos
