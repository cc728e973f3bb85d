/*
 * Runs a program's terminal output through libvterm and reads the screen back as a ScreenShot,
 * with rows and columns counted from 1. Bytes enter through feed(); while it parses them, libvterm
 * calls back with property changes, lines scrolled off the top and answers to queries, which
 * collect in properties_ and answers_. take_answers() and showed() empty what they read, while
 * shot() changes nothing. scroll_region_reset() writes to the screen itself, so a shot of the
 * program's own output has to be taken before it.
 */
#include "terminal/vterm_screen.h"

#include <vterm.h>

#include <algorithm>

namespace kvl {

namespace {

int on_property(VTermProp prop, VTermValue* value, void* user) {
  auto* properties = static_cast<VtermScreen::Properties*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) properties->cursor_visible = value->boolean;
  // Set but never cleared, so a program that has left the alternate screen again is still caught.
  if (prop == VTERM_PROP_ALTSCREEN && value->boolean) properties->alternate_screen_used = true;
  return 1;
}

void on_output(const char* bytes, size_t length, void* user) {
  static_cast<std::string*>(user)->append(bytes, length);
}

int on_push_line(int columns, const VTermScreenCell* cells, void* user) {
  std::string& out = static_cast<VtermScreen::Properties*>(user)->scrolled_off;
  for (int column = 0; column < columns; ++column) {
    append_utf8(out,
                cells[column].chars[0] == 0 ? U' ' : static_cast<char32_t>(cells[column].chars[0]));
  }
  // The line end keeps a search from matching text across two scrolled-off lines.
  out += '\n';
  return 1;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, on_property, nullptr, nullptr, on_push_line, nullptr,
};

int pc_colour(const VTermColor& colour, bool foreground) {
  // Tested first because libvterm marks a default colour with a flag of its own, beside the
  // indexed or RGB value.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return pc_colour_of_ansi(colour.indexed.idx);
  }
  return kOtherColour;
}

}  // namespace

void VtermScreen::Deleter::operator()(VTerm* vt) const { vterm_free(vt); }

VtermScreen::VtermScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vt_.get(), 1);
  // libvterm keeps the addresses of answers_ and, below, properties_, so this object must not move
  // while vt_ lives.
  vterm_output_set_callback(vt_.get(), on_output, &answers_);
  screen_ = vterm_obtain_screen(vt_.get());
  vterm_screen_set_callbacks(screen_, &kCallbacks, &properties_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, so that the properties the reset reports, such as a visible
  // cursor, reach properties_.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() = default;

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_.get(), bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtermScreen::take_answers() {
  std::string out;
  out.swap(answers_);
  return out;
}

bool VtermScreen::shows(std::string_view utf8) const {
  ScreenShot now = shot();
  // Rows are searched one by one: text that wraps onto the next row isn't found.
  for (int row = 1; row <= ScreenShot::kRows; ++row) {
    if (now.row_text(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

bool VtermScreen::showed(std::string_view utf8) {
  std::string scrolled_off;
  // Emptied whether or not the text is found, so a scrolled-off line counts for one call only.
  scrolled_off.swap(properties_.scrolled_off);
  return shows(utf8) || scrolled_off.find(utf8) != std::string::npos;
}

ScreenShot VtermScreen::shot() const {
  ScreenShot out;
  // On a terminal of 24 rows, row 25 of the shot keeps its initial cells.
  for (int row = 1; row <= std::min(rows_, ScreenShot::kRows); ++row) {
    for (int column = 1; column <= std::min(columns_, ScreenShot::kColumns); ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
      TerminalCell& target = out.cell(row, column);
      target.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
      target.foreground = pc_colour(cell.fg, true);
      target.background = pc_colour(cell.bg, false);
      // A terminal of eight colours shows a bold dark colour bright.
      if (cell.attrs.bold && target.foreground >= 0 && target.foreground < 8)
        target.foreground += 8;
    }
  }
  VTermState* state = vterm_obtain_state(vt_.get());
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  out.cursor_row = cursor.row + 1;
  out.cursor_column = cursor.col + 1;
  out.cursor_visible = properties_.cursor_visible;
  out.alternate_screen_used = properties_.alternate_screen_used;

  VTermValue value;
  // Checks the pen, which colours whatever is printed next, not the cells already drawn.
  bool reset = true;
  for (VTermAttr flag : {VTERM_ATTR_BOLD, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE,
                         VTERM_ATTR_STRIKE}) {
    vterm_state_get_penattr(state, flag, &value);
    reset = reset && !value.boolean;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  reset = reset && value.number == 0;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  reset = reset && VTERM_COLOR_IS_DEFAULT_FG(&value.color);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  reset = reset && VTERM_COLOR_IS_DEFAULT_BG(&value.color);
  out.attributes_reset = reset;
  return out;
}

// Needs a terminal of exactly 25 rows, and leaves the screen altered.
bool VtermScreen::scroll_region_reset() {
  // With the full screen as the region, a line feed on row 25 scrolls; with
  // rows 1 to 24 as the region it does nothing there.
  feed("\x1b[25;1HX\n");
  ScreenShot after = shot();
  return after.cell(24, 1).character == U'X' && after.cell(25, 1).character == U' ';
}

}  // namespace kvl
