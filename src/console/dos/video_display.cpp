#include "console/dos/video_display.h"

#include "platform/dos/dos_api.h"

namespace kvl {

namespace {

using namespace dos;

constexpr std::uint16_t kColourScreen = 0xB800;
constexpr std::uint16_t kMonochromeScreen = 0xB000;
constexpr std::uint16_t kRowBytes = Screen::kColumns * 2;

// A blank in black on black goes to the screen in light grey on black,
// which looks the same: DOS writes through the BIOS teletype, which keeps
// each cell's attribute, so what the interpreter, the prompt after the run
// or DOS's own questions write there later can be read. The model keeps
// the colours the screens set.
Cell shown(Cell cell) {
  if (cell.character == ' ' && cell.attribute == 0x00) cell.attribute = 0x07;
  return cell;
}

std::uint16_t cell_word(Cell cell) {
  const Cell on_screen = shown(cell);
  return static_cast<std::uint16_t>(on_screen.character | (on_screen.attribute << 8));
}

std::uint16_t offset_of_cell(int row, int column) {
  return static_cast<std::uint16_t>((row - 1) * kRowBytes + (column - 1) * 2);
}

// Each cell the model writes goes to the same cell of video memory, and a
// scroll moves the screen's own rows: what a child wrote on the screen is
// never painted over from the model, which does not know it.
class VideoDisplay final : public Display {
 public:
  VideoDisplay() {
    Registers r = registers(0x0F00);  // the video mode: 7 is the monochrome screen
    video_call(r);
    segment_ = (r.ax & 0xFF) == 7 ? kMonochromeScreen : kColourScreen;
  }

  void cell_written(int row, int column, Cell cell) override {
    poke_word(segment_, offset_of_cell(row, column), cell_word(cell));
  }

  void scrolled(std::uint8_t fill_attribute) override {
    move_words(segment_, 0, kRowBytes, (Screen::kTextRows - 1) * Screen::kColumns);
    fill_words(segment_, offset_of_cell(Screen::kTextRows, 1), cell_word(Cell{' ', fill_attribute}),
               Screen::kColumns);
  }

  void cleared(const Screen& screen) override {
    fill_words(segment_, 0, cell_word(screen.cell(1, 1)), Screen::kRows * Screen::kColumns);
  }

  void flush(const Screen& screen) override { place_cursor(screen); }
  void release(const Screen& screen) override { place_cursor(screen); }
  void finish(const Screen& screen) override { place_cursor(screen); }

  // The BIOS tells where a child left the cursor.
  bool draws_on_terminal() const override { return true; }

 private:
  static void place_cursor(const Screen& screen) {
    // Column 81 (right after a text that ended in column 80) shows in
    // column 80.
    const int column = screen.column() > Screen::kColumns ? Screen::kColumns : screen.column();
    Registers r = registers(0x0200);
    r.bx = 0;  // page 0
    r.dx = static_cast<std::uint16_t>(((screen.row() - 1) << 8) | (column - 1));
    video_call(r);
  }

  std::uint16_t segment_ = kColourScreen;
};

}  // namespace

std::unique_ptr<Display> make_video_display() { return std::make_unique<VideoDisplay>(); }

}  // namespace kvl
