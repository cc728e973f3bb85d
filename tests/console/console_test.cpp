// The hand-over to a child: where printing goes on afterwards, and when the
// terminal is asked where the child left its cursor.

#include "console/console.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/plain_display.h"
#include "console/screens.h"
#include "support/fake_system.h"

namespace kvl {
namespace {

// Stands for a display that draws on the terminal itself.
class DrawingDisplay : public Display {
 public:
  bool draws_on_terminal() const override { return true; }
};

TEST(ConsoleHandOver, TheTerminalIsAskedOnlyWhereKvlDrawsAfterAChildThatMayHaveWritten) {
  using Output = Console::ChildOutput;
  const struct {
    const char* what;
    bool drawing;
    Output child;
    bool asked;
  } cases[] = {
      {"drawn, another interpreter", true, Output::MaybeOnTerminal, true},
      {"drawn, kvlcmd", true, Output::NotOnTerminal, false},
      {"plain lines, another interpreter", false, Output::MaybeOnTerminal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    system.cursor_answer = CursorPosition{7, 1};
    std::unique_ptr<Display> display;
    if (c.drawing) {
      display = std::make_unique<DrawingDisplay>();
    } else {
      display = make_plain_display(system, PlainForm::Utf8Glyphs);
    }
    Console console(system, std::move(display));
    show_banner_screen(console);
    console.release_for_child();
    console.resume_after_child(c.child);
    EXPECT_EQ(system.cursor_queries, c.asked ? 1 : 0);
    // Without an answer printing goes on under the banner screen.
    EXPECT_EQ(console.screen().row(), c.asked ? 7 : 5);
  }
}

}  // namespace
}  // namespace kvl
