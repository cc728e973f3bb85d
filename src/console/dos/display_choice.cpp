// Which display standard output gets on MS-DOS, decided once at start.

#include "console/display_choice.h"

#include "console/dos/video_display.h"
#include "console/plain_display.h"

namespace kvl {

std::unique_ptr<Display> choose_display(System& system) {
  // Not the console (IOCTL on handle 1): plain CP437 lines to handle 1.
  if (!system.is_terminal(1)) return make_plain_display(system, PlainForm::Cp437Bytes);
  return make_video_display();
}

}  // namespace kvl
