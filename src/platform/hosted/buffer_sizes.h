#pragma once
// The buffers of a hosted system (POSIX, Windows): large, so that a listing
// of 100,000 entries costs a few dozen reads and writes.

#include "platform/system.h"

namespace kvl {

inline constexpr BufferSizes kHostedBufferSizes{
    .listing_read = 256 * 1024,
    .list_file = 64 * 1024,
    .command_output = 1024 * 1024,
};

}  // namespace kvl
