#include "console/console.h"

#include <utility>

#include "console/display_choice.h"

namespace kvl {

Console::Console(System& system, std::unique_ptr<Display> display)
    : system_(system), display_(std::move(display)) {
  // The base class's hooks do nothing, so display_ is never null after this and the calls below
  // need no check.
  if (!display_) display_ = std::make_unique<Display>();
}

Console Console::for_standard_output(System& system) {
  return Console(system, choose_display(system));
}

void Console::clear() {
  screen_.clear();
  display_->cleared(screen_);
  display_->flush(screen_);
}

void Console::set_colour(int foreground, int background) {
  screen_.set_colour(foreground, background);
}

void Console::place_cursor(int row, int column) { screen_.place_cursor(row, column); }

void Console::print_line(std::string_view text) {
  screen_.print_line(text, display_.get());
  display_->line_printed(screen_, text);
  display_->flush(screen_);
}

void Console::write(std::string_view text) {
  screen_.write(text, display_.get());
  display_->written(screen_, text);
  display_->flush(screen_);
}

void Console::line_end() {
  screen_.line_end(display_.get());
  display_->line_ended(screen_);
  display_->flush(screen_);
}

void Console::release_for_child() {
  continued_at_release_ = system_.times_continued();
  display_->release(screen_);
}

void Console::resume_after_child(ChildOutput child) {
  // After a stop (Ctrl-Z, then fg) the shell had the terminal: where its
  // cursor stands tells nothing of the child's, and the whole screen is
  // drawn again as the model has it, so printing goes on where it would
  // have without the stop.
  auto not_stopped = [&] { return system_.times_continued() == continued_at_release_; };
  if (child == ChildOutput::MaybeOnTerminal && display_->draws_on_terminal() && not_stopped()) {
    std::optional<CursorPosition> at = system_.query_cursor_position(display_->cursor_request());
    if (at && not_stopped()) screen_.place_cursor(at->row, at->column);
  }
  display_->resume(screen_);
  // Printing never happens on row 25: a child that left the cursor there
  // gets a line end first.
  if (screen_.row() == Screen::kRows) screen_.line_end(display_.get());
  display_->flush(screen_);
}

void Console::finish() { display_->finish(screen_); }

}  // namespace kvl
