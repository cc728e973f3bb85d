#include "console/posix/terminal_display.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/terminal_colours.h"
#include "rules/cp437.h"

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
                      !caps_.eat_newline_glitch),
        scroll_region_(!caps_.scroll_region_text.empty()),
        // Where autowrap stays on, writing the terminal's bottom-right cell
        // would scroll the whole terminal.
        corner_row_(autowrap_off_ && caps_.autowrap_off.empty() && lines <= Screen::kRows ? lines
                                                                                          : 0),
        // Without colours every cell has the terminal's own background, which
        // is what erasing leaves.
        erase_paints_(caps_.back_colour_erase || caps_.background[0].empty()) {}

  void cleared(const Screen& screen) override {
    notice_stop();
    activate();
    use_attribute(screen.attribute());
    if (!caps_.clear_screen.empty()) {
      send(caps_.clear_screen, rows_);
      remember_cursor(1, 1);  // clear homes the cursor
    }
    // Without background-colour erase the clear leaves the terminal's own
    // background: the cells are painted in the pair instead, once something
    // is to be seen on them. The first clear of a run is followed by the
    // hidden path check and the next screen's clear: its painting is never
    // sent.
    paint_pending_ = !erase_paints_ || caps_.clear_screen.empty();
    paint_attribute_ = screen.attribute();
    corner_left_ = Cell{' ', screen.attribute()};
    if (caps_.clear_screen.empty()) paint_cleared_rows();
    stale_ = false;
    scroll_unseen_ = false;
  }

  void cell_written(int row, int column, Cell cell) override {
    notice_stop();
    // Hidden text (the invisible state) stays in the model: not one byte of
    // it reaches the terminal or its scrollback.
    if (is_hidden(cell.attribute)) {
      stale_ = true;
      return;
    }
    if (row > rows_ || scroll_unseen_) return;  // the repaint will show it
    activate();
    paint_cleared_rows();
    put(row, column, cell);
  }

  void scrolled(std::uint8_t fill_attribute) override {
    notice_stop();
    if (is_hidden(fill_attribute)) {
      stale_ = true;
      return;
    }
    // A terminal that can neither scroll rows 1 to 24 alone nor delete and
    // insert rows gets them painted again with the next output.
    if (!scroll_region_ && (caps_.delete_line.empty() || caps_.insert_line.empty())) {
      scroll_unseen_ = true;
      return;
    }
    activate();
    paint_cleared_rows();
    if (scroll_region_) {
      // The scroll region holds rows 1 to 24, so row 25 stays where it is.
      move_to(Screen::kTextRows, 1);
      use_attribute(fill_attribute);
      send(caps_.scroll_forward);
    } else {
      // Row 1 deleted and a row inserted above row 25: rows 1 to 24 move up
      // and row 25 stays.
      move_to(1, 1);
      use_attribute(fill_attribute);
      send(caps_.delete_line, rows_);
      cursor_known_ = false;
      move_to(Screen::kTextRows, 1);
      send(caps_.insert_line, rows_);
    }
    cursor_known_ = false;
    if (erase_paints_ && !caps_.clear_to_line_end.empty()) {
      move_to(Screen::kTextRows, 1);
      send(caps_.clear_to_line_end);
    } else {
      paint_blank_row(Screen::kTextRows, fill_attribute);
    }
  }

  void line_printed(const Screen& screen, std::string_view) override { catch_up(screen); }
  void written(const Screen& screen, std::string_view) override { catch_up(screen); }
  void line_ended(const Screen& screen) override { catch_up(screen); }

  void flush(const Screen& screen) override {
    notice_stop();
    show_scrolls(screen);
    if (active_ && !is_hidden(screen.attribute())) move_to(screen.row(), screen.column());
    write_out();
  }

  void release(const Screen& screen) override {
    notice_stop();
    show_scrolls(screen);
    deactivate(screen);
    write_out();
  }

  void resume(const Screen&) override {
    // The child may have left any colours, modes and position behind.
    attribute_known_ = false;
    cursor_known_ = false;
  }

  void finish(const Screen& screen) override {
    notice_stop();
    show_scrolls(screen);
    deactivate(screen);
    write_out();
  }

  std::string reset_sequence() const override {
    std::string bytes;
    const Terminfo& info = *caps_.terminfo;
    // Setting the scroll region homes the cursor; saving and restoring it
    // keeps whatever follows from landing at the top of the screen.
    const bool keep_cursor =
        scroll_region_ && !caps_.save_cursor.empty() && !caps_.restore_cursor.empty();
    if (keep_cursor) info.put(caps_.save_cursor, bytes);
    info.put(caps_.scroll_region_reset, bytes);
    if (keep_cursor) info.put(caps_.restore_cursor, bytes);
    if (autowrap_off_) info.put(caps_.autowrap_on, bytes);
    info.put(caps_.reset_attributes, bytes);
    info.put(caps_.reset_colours, bytes);
    info.put(caps_.show_cursor, bytes);
    return bytes;
  }

  bool draws_on_terminal() const override { return true; }

  std::string cursor_request() const override {
    std::string bytes;
    caps_.terminfo->put(caps_.cursor_request, bytes);
    return bytes;
  }

 private:
  // Visible output after hidden output without a clear in between: the
  // terminal missed the hidden scrolls, so it gets the whole model.
  void catch_up(const Screen& screen) {
    notice_stop();
    if ((stale_ || scroll_unseen_) && !is_hidden(screen.attribute())) repaint(screen);
  }

  // A scroll the terminal could not do is shown before anything else is:
  // the hidden cells of the model as blanks.
  void show_scrolls(const Screen& screen) {
    if (scroll_unseen_) repaint(screen);
  }

  // The terminal state kvl draws in: scroll region rows 1 to 24, cursor
  // hidden, autowrap off where needed. Set lazily, so that nothing is sent
  // before the first output and after a hand-over nothing until needed.
  void activate() {
    if (active_) return;
    send(caps_.scroll_region_text);
    cursor_known_ = false;  // setting the region homes the cursor
    if (autowrap_off_) send(caps_.autowrap_off);
    send(caps_.hide_cursor);
    active_ = true;
  }

  void deactivate(const Screen& screen) {
    if (!active_) return;
    paint_cleared_rows();
    send(caps_.scroll_region_reset);
    cursor_known_ = false;
    if (autowrap_off_) send(caps_.autowrap_on);
    // sgr0 need not reset the colours: op does.
    send(caps_.reset_attributes);
    send(caps_.reset_colours);
    attribute_known_ = false;
    move_to(screen.row(), screen.column());
    send(caps_.show_cursor);
    active_ = false;
  }

  void move_to(int row, int column) {
    row = std::clamp(row, 1, rows_);
    column = std::clamp(column, 1, Screen::kColumns);  // column 81 shows as 80
    if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return;
    send(caps_.terminfo->format(caps_.cursor_address, row - 1, column - 1));
    remember_cursor(row, column);
  }

  void remember_cursor(int row, int column) {
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
  }

  void use_attribute(std::uint8_t attribute) {
    if (attribute_known_ && attribute == attribute_) return;
    const int foreground = attribute & 0x0F;
    const int background = attribute >> 4;
    send(caps_.reset_attributes);
    if (caps_.bright_as_bold && foreground >= 8) send(caps_.bold);
    send(caps_.foreground[foreground]);
    send(caps_.background[background]);
    attribute_known_ = true;
    attribute_ = attribute;
  }

  void put(int row, int column, Cell cell) {
    if (row == corner_row_ && column == Screen::kColumns) {
      put_corner(cell);
      return;
    }
    if (row == corner_row_ && column == Screen::kColumns - 1) corner_left_ = cell;
    move_to(row, column);
    use_attribute(cell.attribute);
    put_glyph(cell);
    // Every glyph of the table takes one column, so a run of cells on a row
    // needs no moves. Where the cursor stands after column 80 differs from
    // terminal to terminal: the next cell is addressed anew.
    if (column < Screen::kColumns) {
      cursor_column_ = column + 1;
    } else {
      cursor_known_ = false;
    }
  }

  void put_glyph(Cell cell) {
    if (is_hidden(cell.attribute)) {
      out_ += ' ';
    } else {
      out_ += cp437_glyph(cell.character, utf8_);
    }
  }

  // The bottom-right cell is written in column 79 and pushed into column 80
  // by a blank inserted before it; column 79 is then written again. A
  // terminal that can't insert keeps what the clear left there: that is
  // row 25 (a 24-row one without insert gets plain lines), which holds no
  // text.
  void put_corner(Cell cell) {
    if (caps_.insert_character.empty()) return;
    const int row = corner_row_;
    move_to(row, Screen::kColumns - 1);
    use_attribute(cell.attribute);
    put_glyph(cell);
    cursor_column_ = Screen::kColumns;
    move_to(row, Screen::kColumns - 1);
    send(caps_.insert_character);
    put(row, Screen::kColumns - 1, corner_left_);
  }

  void paint_blank_row(int row, std::uint8_t attribute) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      put(row, column, Cell{' ', attribute});
    }
  }

  void paint_cleared_rows() {
    if (!paint_pending_) return;
    paint_pending_ = false;
    for (int row = 1; row <= rows_; ++row) paint_blank_row(row, paint_attribute_);
  }

  // The whole model; after scrolls alone, the rows they moved.
  void repaint(const Screen& screen) {
    activate();
    const int last_row = stale_ || paint_pending_ ? rows_ : std::min(rows_, Screen::kTextRows);
    paint_pending_ = false;
    for (int row = 1; row <= last_row; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        put(row, column, screen.cell(row, column));
      }
    }
    stale_ = false;
    scroll_unseen_ = false;
  }

  // After a stop (Ctrl-Z) the terminal was put back and the shell had it:
  // its modes are set again, the cursor and colours sent anew, and the
  // whole model shown again with the next visible output.
  void notice_stop() {
    const unsigned long continued = system_.times_continued();
    if (continued == continued_seen_) return;
    continued_seen_ = continued;
    active_ = false;
    cursor_known_ = false;
    attribute_known_ = false;
    stale_ = true;
  }

  // A capability as the terminal is to receive it, padding done by tputs.
  void send(const std::string& capability, int affected_lines = 1) {
    caps_.terminfo->put(capability, out_, affected_lines);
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
  const bool scroll_region_;  // csr and ind: rows 1 to 24 scroll alone
  const int corner_row_;      // the row whose column 80 would scroll; 0: none
  const bool erase_paints_;   // erased cells get the pair's background
  std::string out_;           // bytes not yet written
  bool active_ = false;
  bool stale_ = false;           // the terminal lacks hidden changes of the model
  bool scroll_unseen_ = false;   // ... or scrolls it could not do
  Cell corner_left_{' ', 0x07};  // what column 79 of the corner row shows
  unsigned long continued_seen_ = system_.times_continued();
  bool paint_pending_ = false;  // cleared cells still to be painted in:
  std::uint8_t paint_attribute_ = 0x07;
  bool cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool attribute_known_ = false;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(System& system, TerminalCapabilities caps, int lines,
                                               int columns, bool utf8) {
  return std::make_unique<TerminalDisplay>(system, std::move(caps), lines, columns, utf8);
}

bool terminal_can_show_screen(const TerminalCapabilities& caps, int lines, int columns) {
  if (lines < Screen::kTextRows || columns < Screen::kColumns) return false;
  if (columns > Screen::kColumns || !caps.auto_margins || caps.eat_newline_glitch) return true;
  if (!caps.autowrap_off.empty()) return true;
  // Autowrap stays on: in a scroll region column 80 of row 24 would scroll
  // it; without one only the terminal's bottom-right cell would scroll.
  if (!caps.scroll_region_text.empty()) return false;
  return !caps.insert_character.empty() || lines > Screen::kTextRows;
}

}  // namespace kvl
