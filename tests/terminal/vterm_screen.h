#pragma once
// An emulated 80x25 terminal (libvterm): bytes a program wrote go in, the
// terminal's answers (a cursor position report) come out, and a ScreenShot
// tells what it shows.

#include <memory>
#include <string>
#include <string_view>

#include "terminal/screen_shot.h"

struct VTerm;
struct VTermScreen;

namespace kvl {

class VtermScreen {
 public:
  // A terminal of that size; the shot shows at most its first 25 rows and
  // 80 columns.
  explicit VtermScreen(int rows = ScreenShot::kRows, int columns = ScreenShot::kColumns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // What the terminal answered since the last call, for the program's input.
  std::string take_answers();

  bool shows(std::string_view utf8) const;
  // Whether the screen shows `utf8`, or showed it on a row that has
  // scrolled off the top since the last call: text that scrolls by within
  // one read of the program's output is not missed.
  bool showed(std::string_view utf8);
  ScreenShot shot() const;
  // Changes the screen: call after shot().
  bool scroll_region_reset();

  // Written by libvterm's callbacks.
  struct Properties {
    bool cursor_visible = true;
    bool alternate_screen_used = false;
    std::string scrolled_off;  // rows pushed off the top, one per line
  };

 private:
  struct Deleter {
    void operator()(VTerm* vt) const;
  };
  std::unique_ptr<VTerm, Deleter> vt_;
  VTermScreen* screen_ = nullptr;  // owned by vt_
  int rows_;
  int columns_;
  std::string answers_;
  Properties properties_;
};

}  // namespace kvl
