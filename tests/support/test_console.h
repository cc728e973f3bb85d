#pragma once
// A console for unit tests: the screen model, shown as plain lines on the
// fake system's standard output.

#include "console/console.h"
#include "support/fake_system.h"

namespace kvl {

Console make_test_console(FakeSystem& system);

}  // namespace kvl
