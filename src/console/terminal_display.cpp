#include "console/terminal_display.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dos/cp437.h"
#include "console/terminal_colours.h"

namespace kvl {

namespace {

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(System& system, TerminalCapabilities caps, int lines, int columns, bool utf8)
      : system_(system),
        caps_(std::move(caps)),
        rows_(std::min(lines, Screen::kRows)),
        utf8_(utf8),
        // Where writing column 80 would wrap (and at the bottom scroll) at
        // once, autowrap is turned off while kvl draws.
        autowrap_off_(columns <= Screen::kColumns && caps_.auto_margins &&
                      !caps_.eat_newline_glitch) {}

  void cleared(const Screen& screen) override {
    activate();
    use_attribute(screen.attribute());
    if (!caps_.clear_screen.empty()) {
      out_ += caps_.clear_screen;
      cursor_known_ = false;
    }
    // Without background-colour erase the clear leaves the terminal's own
    // background: the cells are painted in the pair instead.
    if (!caps_.back_colour_erase || caps_.clear_screen.empty()) {
      for (int row = 1; row <= rows_; ++row) paint_blank_row(row, screen.attribute());
    }
    stale_ = false;
  }

  void cell_written(int row, int column, Cell cell) override {
    // Hidden text (the invisible state) stays in the model: not one byte of
    // it reaches the terminal or its scrollback.
    if (is_hidden(cell.attribute)) {
      stale_ = true;
      return;
    }
    if (row > rows_) return;
    activate();
    put(row, column, cell);
  }

  void scrolled(std::uint8_t fill_attribute) override {
    if (is_hidden(fill_attribute)) {
      stale_ = true;
      return;
    }
    activate();
    // The scroll region holds rows 1 to 24, so row 25 stays where it is.
    move_to(Screen::kTextRows, 1);
    use_attribute(fill_attribute);
    out_ += caps_.scroll_forward;
    cursor_known_ = false;
    if (caps_.back_colour_erase && !caps_.clear_to_line_end.empty()) {
      move_to(Screen::kTextRows, 1);
      out_ += caps_.clear_to_line_end;
    } else {
      paint_blank_row(Screen::kTextRows, fill_attribute);
    }
  }

  void line_printed(const Screen& screen, std::string_view) override { catch_up(screen); }
  void written(const Screen& screen, std::string_view) override { catch_up(screen); }
  void line_ended(const Screen& screen) override { catch_up(screen); }

  void flush(const Screen& screen) override {
    if (active_ && !is_hidden(screen.attribute())) move_to(screen.row(), screen.column());
    write_out();
  }

  void release(const Screen& screen) override {
    deactivate(screen);
    write_out();
  }

  void resume(const Screen&) override {
    // The child may have left any colours, modes and position behind.
    attribute_known_ = false;
    cursor_known_ = false;
  }

  void finish(const Screen& screen) override {
    deactivate(screen);
    write_out();
  }

  std::string reset_sequence() const override {
    std::string bytes;
    // Setting the scroll region homes the cursor; saving and restoring it
    // keeps whatever follows from landing at the top of the screen.
    const bool keep_cursor = !caps_.save_cursor.empty() && !caps_.restore_cursor.empty();
    if (keep_cursor) bytes += caps_.save_cursor;
    bytes += caps_.scroll_region_reset;
    if (keep_cursor) bytes += caps_.restore_cursor;
    if (autowrap_off_) bytes += caps_.autowrap_on;
    bytes += caps_.reset_attributes;
    bytes += caps_.show_cursor;
    return bytes;
  }

 private:
  // Visible output after hidden output without a clear in between: the
  // terminal missed the hidden scrolls, so it gets the whole model.
  void catch_up(const Screen& screen) {
    if (stale_ && !is_hidden(screen.attribute())) repaint(screen);
  }

  // The terminal state kvl draws in: scroll region rows 1 to 24, cursor
  // hidden, autowrap off where needed. Set lazily, so that nothing is sent
  // before the first output and after a hand-over nothing until needed.
  void activate() {
    if (active_) return;
    out_ += caps_.scroll_region_text;
    cursor_known_ = false;  // setting the region homes the cursor
    if (autowrap_off_) out_ += caps_.autowrap_off;
    out_ += caps_.hide_cursor;
    active_ = true;
  }

  void deactivate(const Screen& screen) {
    if (!active_) return;
    out_ += caps_.scroll_region_reset;
    cursor_known_ = false;
    if (autowrap_off_) out_ += caps_.autowrap_on;
    out_ += caps_.reset_attributes;
    attribute_known_ = false;
    move_to(screen.row(), screen.column());
    out_ += caps_.show_cursor;
    active_ = false;
  }

  void move_to(int row, int column) {
    row = std::clamp(row, 1, rows_);
    column = std::clamp(column, 1, Screen::kColumns);  // column 81 shows as 80
    if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return;
    out_ += caps_.move(row, column);
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
  }

  void use_attribute(std::uint8_t attribute) {
    if (attribute_known_ && attribute == attribute_) return;
    const int foreground = attribute & 0x0F;
    const int background = attribute >> 4;
    out_ += caps_.reset_attributes;
    if (caps_.bright_as_bold && foreground >= 8) out_ += caps_.bold;
    out_ += caps_.foreground[foreground];
    out_ += caps_.background[background];
    attribute_known_ = true;
    attribute_ = attribute;
  }

  void put(int row, int column, Cell cell) {
    move_to(row, column);
    use_attribute(cell.attribute);
    const std::string glyph = is_hidden(cell.attribute) ? std::string(" ")
                                                        : cp437_glyph(cell.character, utf8_);
    out_ += glyph;
    // The terminal's own idea of a glyph's width, and of the column after
    // 80, is not relied on: the next cell is addressed anew.
    if (glyph.size() == 1 && column < Screen::kColumns) {
      cursor_column_ = column + 1;
    } else {
      cursor_known_ = false;
    }
  }

  void paint_blank_row(int row, std::uint8_t attribute) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      put(row, column, Cell{' ', attribute});
    }
  }

  void repaint(const Screen& screen) {
    activate();
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        put(row, column, screen.cell(row, column));
      }
    }
    stale_ = false;
  }

  void write_out() {
    if (out_.empty()) return;
    system_.write_output(out_);
    out_.clear();
  }

  System& system_;
  const TerminalCapabilities caps_;
  const int rows_;  // rows of the model the terminal shows: 24 or 25
  const bool utf8_;
  const bool autowrap_off_;
  std::string out_;  // bytes not yet written
  bool active_ = false;
  bool stale_ = false;  // the terminal lacks hidden changes of the model
  bool cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool attribute_known_ = false;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(System& system, TerminalCapabilities caps,
                                               int lines, int columns, bool utf8) {
  return std::make_unique<TerminalDisplay>(system, std::move(caps), lines, columns, utf8);
}

bool terminal_can_show_columns(const TerminalCapabilities& caps, int columns) {
  if (columns < Screen::kColumns) return false;
  if (columns > Screen::kColumns || !caps.auto_margins || caps.eat_newline_glitch) return true;
  return !caps.autowrap_off.empty();
}

}  // namespace kvl
