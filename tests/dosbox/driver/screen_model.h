#pragma once
// The list builder's own screen model after a run's first clear and the
// invisible path check, as a screen test's expectation: drive it through
// the same screens (show_banner_screen, ...) and compare it with a dump.

#include "console/console.h"
#include "console/screens.h"
#include "support/fake_system.h"

namespace kvl {

struct ScreenModel {
  FakeSystem system;
  Console console{system, nullptr};
  ScreenModel() {
    console.clear();
    enter_invisible_state(console);
  }
};

}  // namespace kvl
