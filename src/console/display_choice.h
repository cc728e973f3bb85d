#pragma once
// Which display standard output gets, decided once at start.

#include <memory>

#include "console/console.h"

namespace kvl {

std::unique_ptr<Display> choose_display(System& system);

}  // namespace kvl
