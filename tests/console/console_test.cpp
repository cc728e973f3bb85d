// The hand-over to a child: where printing goes on afterwards, and when the
// terminal is asked where the child left its cursor.

#include "console/console.h"

#include <gtest/gtest.h>

#include "console/screens.h"
#include "support/fake_system.h"

namespace kvl {
namespace {

TEST(ConsoleHandOver, TheTerminalIsAskedOnlyWhereKvlDrawsAfterAChildThatMayHaveWritten) {
  using Output = Console::ChildOutput;
  const struct {
    const char* what;
    bool stdout_terminal;
    const char* term;
    TerminalSize size;
    Output child;
    bool asked;
  } cases[] = {
      {"drawn, another interpreter",
       true,
       "TERM=xterm-256color",
       {25, 80},
       Output::MaybeOnTerminal,
       true},
      {"drawn, kvlcmd", true, "TERM=xterm-256color", {25, 80}, Output::NotOnTerminal, false},
      {"dumb terminal", true, "TERM=dumb", {25, 80}, Output::MaybeOnTerminal, false},
      {"79 columns", true, "TERM=xterm-256color", {25, 79}, Output::MaybeOnTerminal, false},
      {"23 rows", true, "TERM=xterm-256color", {23, 80}, Output::MaybeOnTerminal, false},
      {"redirected", false, "TERM=xterm-256color", {25, 80}, Output::MaybeOnTerminal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem system;
    system.stdout_terminal = c.stdout_terminal;
    system.env = {c.term, "LANG=C.UTF-8"};
    system.terminal = c.size;
    system.cursor_answer = CursorPosition{7, 1};
    Console console = Console::for_standard_output(system);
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
