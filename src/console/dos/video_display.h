#pragma once
// The console on MS-DOS: the 80x25 model written straight into the colour
// text screen at B800:0000, the cursor through the BIOS.

#include <memory>

#include "console/console.h"

namespace kvl {

std::unique_ptr<Display> make_video_display();

}  // namespace kvl
