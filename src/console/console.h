#pragma once
// The program's console: an 80x25 cell model that implements the screen
// rules exactly, mirrored to a Display (the terminal through terminfo, plain
// CP437 lines on redirected output, or nothing).

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/screen.h"
#include "platform/system.h"

namespace kvl {

// Where the console's operations are shown besides the model.
class Display {
 public:
  virtual ~Display() = default;
  virtual void clear(const Screen& screen) = 0;
  // `text` was printed; `before` is the model before, `screen` after.
  virtual void print_line(const Screen& before, const Screen& screen, std::string_view text) = 0;
  virtual void cursor_moved(const Screen& screen) = 0;
  // Hand-over to a child program and taking the terminal back.
  virtual void release(const Screen& screen) = 0;
  virtual void resume(const Screen& screen) = 0;
  // At exit: attributes reset, cursor shown; no cell changes.
  virtual void finish(const Screen& screen) = 0;
  // The bytes that reset the terminal (for a signal handler).
  virtual std::string reset_sequence() const = 0;
};

class Console {
 public:
  Console(System& system, std::unique_ptr<Display> display);

  // The display standard output calls for: the terminal, plain lines or
  // nothing, decided once.
  static Console for_standard_output(System& system);

  void clear();
  void set_colour(int foreground, int background);
  void place_cursor(int row, int column);
  void print_line(std::string_view text);
  // Writes text at the cursor, wrapping at column 80, with no fit rule and
  // no line end (the path check's listing cells); line_end() ends the row.
  void write(std::string_view text);
  void line_end();

  // Hand-over to the listing command: before it runs and after it ended,
  // when printing goes on where the command left the cursor.
  void release_for_child();
  void resume_after_child();
  // Resets attributes and shows the cursor; changes no cell.
  void finish();

  const Screen& screen() const { return screen_; }
  Display& display() { return *display_; }

 private:
  System& system_;
  std::unique_ptr<Display> display_;
  Screen screen_;
};

}  // namespace kvl
