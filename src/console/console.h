#pragma once
// The program's console: an 80x25 cell model that implements the screen
// rules exactly, mirrored to a Display (the terminal through terminfo, plain
// lines on redirected output, or nothing).

#include <memory>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/system.h"

namespace kvl {

// Where the console's operations are shown besides the model. Each hook is
// called after the model has done the operation; during a print the model
// reports every cell and scroll through ScreenObserver.
class Display : public ScreenObserver {
 public:
  virtual ~Display() = default;
  void cell_written(int, int, Cell) override {}
  void scrolled(std::uint8_t) override {}

  virtual void cleared(const Screen&) {}
  // `text` was printed (print line), its line end done.
  virtual void line_printed(const Screen&, std::string_view) {}
  // `text` was written without a line end, or a line end done alone.
  virtual void written(const Screen&, std::string_view) {}
  virtual void line_ended(const Screen&) {}
  // Writes out what is pending, with the cursor where the model has it.
  virtual void flush(const Screen&) {}
  // Hand-over to a child program, and taking the terminal back (nothing of
  // the terminal's state is assumed afterwards).
  virtual void release(const Screen&) {}
  virtual void resume(const Screen&) {}
  // Attributes reset, scroll region reset, cursor shown at the model's
  // position; no cell changes. The console goes on working afterwards.
  virtual void finish(const Screen&) {}
  // The bytes that put the terminal back to normal, for a signal handler.
  virtual std::string reset_sequence() const { return {}; }
  // Whether the console is drawn on the terminal itself (not plain lines):
  // only then may the terminal be asked where a child left the cursor,
  // with these bytes (none for a console that has an API for it).
  virtual bool draws_on_terminal() const { return false; }
  virtual std::string cursor_request() const { return {}; }
};

class Console {
 public:
  // A null `display` shows nothing (the model alone).
  Console(System& system, std::unique_ptr<Display> display);

  // The display standard output calls for, decided once: plain lines when
  // it is not a terminal, or a terminal without cursor addressing or
  // smaller than 80x24; the terminal itself otherwise.
  static Console for_standard_output(System& system);

  void clear();
  void set_colour(int foreground, int background);
  void place_cursor(int row, int column);
  void print_line(std::string_view text);
  // Text at the cursor without the fit rule and without a line end, and a
  // line end alone (the path check's listing cells).
  void write(std::string_view text);
  void line_end();

  // Hand-over to the listing command: before it runs and after it ended,
  // when printing goes on where the command left the cursor. Only a child
  // that may have written to the terminal leaves the cursor anywhere but
  // where the model has it; then the terminal is asked, if kvl draws on it.
  enum class ChildOutput { NotOnTerminal, MaybeOnTerminal };
  void release_for_child();
  void resume_after_child(ChildOutput child);
  // Resets attributes and shows the cursor; changes no cell. The end step
  // does it before anything is written around the console (the last-resort
  // message).
  void finish();
  // Bytes that reset the terminal's attributes, scroll region and cursor;
  // safe to write from a signal handler (take a copy beforehand).
  std::string reset_sequence() const { return display_->reset_sequence(); }

  const Screen& screen() const { return screen_; }

 private:
  System& system_;
  std::unique_ptr<Display> display_;
  Screen screen_;
  unsigned long continued_at_release_ = 0;  // System::times_continued()
};

}  // namespace kvl
