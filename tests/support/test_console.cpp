/*
 * Builds a Console and its plain display on one fake system.
 */
#include "support/test_console.h"

#include "console/plain_display.h"

namespace kvl {

Console make_test_console(FakeSystem& system) {
  return Console(system, make_plain_display(system, PlainForm::Cp437Bytes));
}

}  // namespace kvl
