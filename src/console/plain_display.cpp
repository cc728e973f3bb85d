#include "console/plain_display.h"

#include <string>

#include "console/terminal_colours.h"
#include "rules/cp437.h"

namespace kvl {

namespace {

class PlainDisplay : public Display {
 public:
  PlainDisplay(System& system, PlainForm form) : system_(system), form_(form) {}

  // No wrapping and no fit rule: each text reaches the output whole, and
  // only a print's own line end and a line end alone end the line.
  void line_printed(const Screen& screen, std::string_view text) override {
    put(screen, text, true);
  }
  void written(const Screen& screen, std::string_view text) override { put(screen, text, false); }
  void line_ended(const Screen& screen) override { put(screen, "", true); }

 private:
  void put(const Screen& screen, std::string_view text, bool line_end) {
    std::string bytes;
    if (form_ == PlainForm::Cp437Bytes) {
      // Redirected output receives everything, the invisible state included.
      bytes = text;
    } else {
      // On a terminal black on black stays unseen, and no byte of the text
      // may reach it as a control.
      if (is_hidden(screen.attribute())) return;
      bytes = cp437_glyphs(text, form_ == PlainForm::Utf8Glyphs);
    }
    if (line_end) bytes += "\r\n";
    if (!bytes.empty()) system_.write_output(bytes);
  }

  System& system_;
  PlainForm form_;
};

}  // namespace

std::unique_ptr<Display> make_plain_display(System& system, PlainForm form) {
  return std::make_unique<PlainDisplay>(system, form);
}

}  // namespace kvl
