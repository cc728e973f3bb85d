#include "console/windows/windows_console_display.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/terminal_colours.h"
#include "platform/windows/windows_api.h"
#include "rules/cp437.h"

namespace kvl {

namespace {

// The console's state at start, put back at the end and by the Ctrl-C
// handler, which runs on a thread of its own.
struct SavedConsole {
  HANDLE output = INVALID_HANDLE_VALUE;
  WORD attribute = 0x07;
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
};
SavedConsole saved;

void restore_console() {
  ::SetConsoleTextAttribute(saved.output, saved.attribute);
  ::SetConsoleCursorInfo(saved.output, &saved.cursor);
}

// Ctrl-C or Ctrl-Break outside the wait for the interpreter: the console is
// put back, then the default handler ends the process.
BOOL WINAPI restore_on_interrupt(DWORD) {
  restore_console();
  return FALSE;
}

wchar_t glyph(std::uint8_t character) { return static_cast<wchar_t>(cp437_to_unicode(character)); }

class WindowsConsoleDisplay : public Display {
 public:
  explicit WindowsConsoleDisplay(int rows) : rows_(std::min(rows, Screen::kRows)) {
    saved.output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(saved.output, &info)) saved.attribute = info.wAttributes;
    ::GetConsoleCursorInfo(saved.output, &saved.cursor);
    ::SetConsoleCtrlHandler(restore_on_interrupt, TRUE);
    find_window();
  }

  void cleared(const Screen& screen) override {
    activate();
    for (int row = 1; row <= rows_; ++row) dirty_[row - 1] = {1, Screen::kColumns};
    copy_model(screen);
    stale_ = false;
  }

  void cell_written(int row, int column, Cell cell) override {
    // Hidden text (the invisible state) stays in the model.
    if (is_hidden(cell.attribute)) {
      stale_ = true;
      return;
    }
    if (row > rows_) return;
    activate();
    pending_[row - 1][column - 1] = cell;
    Span& span = dirty_[row - 1];
    span.first = span.empty() ? column : std::min(span.first, column);
    span.last = std::max(span.last, column);
  }

  void scrolled(std::uint8_t fill_attribute) override {
    if (is_hidden(fill_attribute)) {
      stale_ = true;
      return;
    }
    activate();
    write_pending();
    // Rows 1 to 24 move up one row; row 25 stays. What a child wrote moves
    // with them, as on a PC screen.
    const SHORT right = static_cast<SHORT>(left_ + Screen::kColumns - 1);
    const SHORT bottom = static_cast<SHORT>(top_ + Screen::kTextRows - 1);
    SMALL_RECT moved{left_, static_cast<SHORT>(top_ + 1), right, bottom};
    SMALL_RECT text_area{left_, top_, right, bottom};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = fill_attribute;
    ::ScrollConsoleScreenBufferW(saved.output, &moved, &text_area, COORD{left_, top_}, &fill);
  }

  void line_printed(const Screen& screen, std::string_view) override { catch_up(screen); }
  void written(const Screen& screen, std::string_view) override { catch_up(screen); }
  void line_ended(const Screen& screen) override { catch_up(screen); }

  void flush(const Screen& screen) override {
    write_pending();
    if (active_ && !is_hidden(screen.attribute())) place_cursor(screen);
  }

  void release(const Screen& screen) override { deactivate(screen); }

  void resume(const Screen&) override {
    // The child may have scrolled the window: the model is drawn where the
    // window now is.
    find_window();
  }

  void finish(const Screen& screen) override { deactivate(screen); }
  bool draws_on_terminal() const override { return true; }

 private:
  struct Span {
    int first = 0;  // columns, 1-based; 0: nothing pending
    int last = 0;
    bool empty() const { return first == 0; }
  };

  void find_window() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(saved.output, &info)) {
      left_ = info.srWindow.Left;
      top_ = info.srWindow.Top;
    }
  }

  // Visible output after hidden output without a clear in between: the
  // console missed the hidden scrolls, so it gets the whole model.
  void catch_up(const Screen& screen) {
    if (!stale_ || is_hidden(screen.attribute())) return;
    activate();
    for (int row = 1; row <= rows_; ++row) dirty_[row - 1] = {1, Screen::kColumns};
    copy_model(screen);
    stale_ = false;
  }

  void copy_model(const Screen& screen) {
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        pending_[row - 1][column - 1] = screen.cell(row, column);
      }
    }
  }

  // The cursor is hidden while kvl draws.
  void activate() {
    if (active_) return;
    CONSOLE_CURSOR_INFO hidden = saved.cursor;
    hidden.bVisible = FALSE;
    ::SetConsoleCursorInfo(saved.output, &hidden);
    active_ = true;
  }

  void deactivate(const Screen& screen) {
    write_pending();
    if (!active_) return;
    place_cursor(screen);
    restore_console();
    active_ = false;
  }

  void place_cursor(const Screen& screen) {
    const int row = std::clamp(screen.row(), 1, rows_);
    const int column = std::min(screen.column(), Screen::kColumns);  // column 81 shows as 80
    ::SetConsoleCursorPosition(saved.output, COORD{static_cast<SHORT>(left_ + column - 1),
                                                   static_cast<SHORT>(top_ + row - 1)});
  }

  void write_pending() {
    for (int row = 1; row <= rows_; ++row) {
      Span& span = dirty_[row - 1];
      if (span.empty()) continue;
      std::array<CHAR_INFO, Screen::kColumns> cells{};
      const int width = span.last - span.first + 1;
      for (int i = 0; i < width; ++i) {
        const Cell& cell = pending_[row - 1][span.first - 1 + i];
        // A hidden cell of a repaint is drawn blank: its text stays unseen
        // even where the console can be read back.
        cells[i].Char.UnicodeChar = is_hidden(cell.attribute) ? L' ' : glyph(cell.character);
        cells[i].Attributes = cell.attribute;
      }
      SMALL_RECT area{static_cast<SHORT>(left_ + span.first - 1),
                      static_cast<SHORT>(top_ + row - 1), static_cast<SHORT>(left_ + span.last - 1),
                      static_cast<SHORT>(top_ + row - 1)};
      ::WriteConsoleOutputW(saved.output, cells.data(), COORD{static_cast<SHORT>(width), 1},
                            COORD{0, 0}, &area);
      span = Span{};
    }
  }

  const int rows_;
  SHORT left_ = 0;
  SHORT top_ = 0;
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> pending_{};
  std::array<Span, Screen::kRows> dirty_{};
  bool active_ = false;
  bool stale_ = false;
};

class WindowsConsoleLines : public Display {
 public:
  WindowsConsoleLines() {
    saved.output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(saved.output, &info)) saved.attribute = info.wAttributes;
    ::GetConsoleCursorInfo(saved.output, &saved.cursor);
  }

  void line_printed(const Screen& screen, std::string_view text) override {
    put(screen, text, true);
  }
  void written(const Screen& screen, std::string_view text) override { put(screen, text, false); }
  void line_ended(const Screen& screen) override { put(screen, "", true); }
  void finish(const Screen&) override { restore_console(); }

 private:
  void put(const Screen& screen, std::string_view text, bool line_end) {
    if (is_hidden(screen.attribute())) return;
    std::wstring wide;
    for (char c : text) wide += glyph(static_cast<std::uint8_t>(c));
    if (line_end) wide += L"\r\n";
    DWORD put = 0;
    if (!wide.empty()) {
      ::WriteConsoleW(saved.output, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
    }
  }
};

}  // namespace

std::unique_ptr<Display> make_windows_console_display(int rows) {
  return std::make_unique<WindowsConsoleDisplay>(rows);
}

std::unique_ptr<Display> make_windows_console_lines() {
  return std::make_unique<WindowsConsoleLines>();
}

}  // namespace kvl
