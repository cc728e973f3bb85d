#include "platform/posix/terminal_query.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/descriptor.h"
#include "platform/posix/posix_system.h"
#include "support/pseudo_terminal.h"
#include "support/spawn.h"

namespace kvl {
namespace {

TEST(CursorReply, OnlyAWellFormedAnswerCounts) {
  const struct {
    const char* reply;
    int row;  // 0: no answer
    int column;
  } cases[] = {
      {"\x1b[1;1R", 1, 1},
      {"\x1b[12;40R", 12, 40},
      {"\x1b[25;80R", 25, 80},
      {"\x1b[60;200R", 25, 80},  // a larger terminal: clamped to the screen
      {"\x1b[0;0R", 1, 1},
      {"\x1b[0007;0009R", 7, 9},
      {"\x1b[12R", 0, 0},
      {"\x1b[;5R", 0, 0},
      {"\x1b[5;R", 0, 0},
      {"\x1b[12;R", 0, 0},
      {"\x1b[1;2;3R", 0, 0},
      {"\x1b[1;2", 0, 0},
      {"x\x1b[1;2R", 0, 0},
      {"\x1b]1;2R", 0, 0},
      {"\x1b[1 ;2R", 0, 0},
      {"\x1b[99999;1R", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    std::optional<CursorPosition> position = parse_cursor_reply(c.reply);
    if (c.row == 0) {
      EXPECT_FALSE(position) << c.reply + 1;
    } else {
      ASSERT_TRUE(position) << c.reply + 1;
      EXPECT_EQ(position->row, c.row) << c.reply + 1;
      EXPECT_EQ(position->column, c.column) << c.reply + 1;
    }
  }
}

// The query and the key wait through a real pseudo-terminal: a forked child
// makes it its controlling terminal and standard input, runs the operation,
// and reports back through a pipe.

class Pty {
 public:
  explicit Pty(const std::function<std::string()>& child_work) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    Descriptor reading(ends[0]);
    Descriptor writing(ends[1]);
    child_ = terminal_.start([&] {
      reading.reset();
      termios settings{};
      ::tcgetattr(STDIN_FILENO, &settings);
      settings.c_lflag |= ICANON | ECHO;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
      ssize_t ready = ::write(writing.get(), "+", 1);
      std::string result = child_work();
      ::tcgetattr(STDIN_FILENO, &settings);
      result +=
          (settings.c_lflag & ECHO) && (settings.c_lflag & ICANON) ? " restored" : " not restored";
      ready += ::write(writing.get(), result.data(), result.size());
      return ready > 0 ? 0 : 1;
    });
    writing.reset();
    char ready = 0;
    if (::read(reading.get(), &ready, 1) == 1) report_ = std::move(reading);
  }
  ~Pty() {
    // Hanging up first ends a child still waiting on the terminal.
    terminal_.hang_up();
    if (child_ > 0) wait_for_child(child_);
  }

  bool started() const { return report_.valid(); }
  void type(const std::string& keys) { terminal_.type(keys); }
  // What the terminal was sent, waiting up to five seconds for `size` bytes.
  std::string received(std::size_t size) {
    return terminal_.received(size, std::chrono::seconds(5));
  }
  bool echoes() const {
    termios settings{};
    return ::tcgetattr(terminal_.master(), &settings) == 0 && (settings.c_lflag & ECHO);
  }
  int input_waiting() const { return terminal_.input_waiting(); }
  // Whether `condition` holds within five seconds; it is looked at every
  // millisecond.
  bool comes_true(const std::function<bool()>& condition) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The child's report, waiting up to ten seconds for it to end.
  std::string report() {
    std::string text;
    for (;;) {
      pollfd waiting{report_.get(), POLLIN, 0};
      if (::poll(&waiting, 1, 10000) <= 0) return text + " (no end)";
      char buffer[64];
      ssize_t got = ::read(report_.get(), buffer, sizeof buffer);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  PseudoTerminal terminal_;
  Descriptor report_;
  pid_t child_ = -1;
};

std::string query_report() {
  PosixSystem system;
  std::optional<CursorPosition> position = system.query_cursor_position("\x1b[6n");
  return position ? std::to_string(position->row) + "," + std::to_string(position->column) : "none";
}

TEST(TerminalQuery, AsksTheTerminalAndRestoresIt) {
  Pty pty(query_report);
  ASSERT_TRUE(pty.started());
  EXPECT_EQ(pty.received(4), "\x1b[6n");
  pty.type("\x1b[7;12R");
  EXPECT_EQ(pty.report(), "7,12 restored");
}

TEST(TerminalQuery, NoAnswerInTimeIsNoPosition) {
  Pty pty(query_report);
  ASSERT_TRUE(pty.started());
  EXPECT_EQ(pty.received(4), "\x1b[6n");
  EXPECT_EQ(pty.report(), "none restored");
}

// What input is left on the terminal, read without waiting.
std::string left_to_read() {
  termios settings{};
  ::tcgetattr(STDIN_FILENO, &settings);
  termios now = settings;
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 2;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &now);
  char left[8] = {};
  ssize_t got = ::read(STDIN_FILENO, left, sizeof left);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  return std::string("left:") + std::string(left, got > 0 ? static_cast<std::size_t>(got) : 0);
}

// The answer comes too late to be used, or keys are typed in its place or
// before it: a late answer is read all the same, never left for the next
// reader (a shell would take it as typed), and the keys stay for that
// reader, in the order typed. An answer in time after a key still counts.
// "Late" and "in time" are set by the wait each case asks with, not by the
// clock: every answer is late with 0 ms in time, none with 10 s.
TEST(TerminalQuery, ALateAnswerIsReadAndTypedKeysStay) {
  constexpr ReplyWait kAllLate{.in_time_ms = 0, .late_ms = 10000};
  constexpr ReplyWait kAllInTime{.in_time_ms = 10000, .late_ms = 10000};
  // No answer at all: the keys are given back once the late wait is over.
  constexpr ReplyWait kShortLate{.in_time_ms = 0, .late_ms = 300};
  const struct {
    const char* typed;
    const char* then;  // typed once `typed` has been read
    ReplyWait wait;
    const char* report;
  } cases[] = {
      {"\x1b[7;12R", "", kAllLate, "none left: restored"},
      {"ab", "", kShortLate, "none left:ab restored"},
      {"k", "\x1b[7;1R", kAllLate, "none left:k restored"},
      {"k", "\x1b[7;1R", kAllInTime, "7,1 left:k restored"},
      {"\x1b", "[A\x1b[7;1R", kAllLate, "none left:\x1b[A restored"},
      {"\x1b[1", "x\x1b[3;4R", kAllInTime, "3,4 left:\x1b[1x restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const ReplyWait wait = c.wait;
    Pty pty([wait] {
      std::optional<CursorPosition> position = query_terminal_cursor("\x1b[6n", wait);
      return (position ? std::to_string(position->row) + "," + std::to_string(position->column)
                       : std::string("none")) +
             " " + left_to_read();
    });
    ASSERT_TRUE(pty.started());
    EXPECT_EQ(pty.received(4), "\x1b[6n");
    pty.type(c.typed);
    if (*c.then != '\0') {
      ASSERT_TRUE(pty.comes_true([&] { return pty.input_waiting() == 0; }));
      pty.type(c.then);
    }
    EXPECT_EQ(pty.report(), c.report);
  }
}

// Keys typed ahead, a whole line or one still being typed, are no answer:
// there is no query, and the keys stay for the next reader.
TEST(TerminalQuery, TypedAheadInputIsLeftAloneAndNotAsked) {
  for (const std::string keys : {"abc\n", "abc"}) {
    SCOPED_TRACE(keys);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Descriptor go_read(go[0]);
    Descriptor go_write(go[1]);
    Pty pty([&] {
      char byte = 0;
      if (::read(go_read.get(), &byte, 1) != 1) return std::string("no go");
      std::string asked = query_report();  // first, then what is left
      return asked + " " + left_to_read();
    });
    ASSERT_TRUE(pty.started());
    pty.type(keys);
    EXPECT_EQ(pty.received(3), "abc");  // echoed: the keys wait in the input
    ASSERT_EQ(::write(go_write.get(), "+", 1), 1);
    EXPECT_EQ(pty.report(), "none left:" + keys + " restored");
  }
}

// A line typed ahead and the start of the next ("abc" Enter "de"): the
// terminal's line input is never switched meanwhile, as the switch would
// hand the half line over as if it were whole. The next reader gets "abc",
// then the line that "de" begins, as its typing goes on.
TEST(TerminalQuery, AHalfLineTypedAheadStaysOnTheLineBeingTyped) {
  int go[2];
  int asked[2];
  ASSERT_EQ(::pipe(go), 0);
  Descriptor go_read(go[0]);
  Descriptor go_write(go[1]);
  ASSERT_EQ(::pipe(asked), 0);
  Descriptor asked_read(asked[0]);
  Descriptor asked_write(asked[1]);
  Pty pty([&] {
    char byte = 0;
    if (::read(go_read.get(), &byte, 1) != 1) return std::string("no go");
    std::string report = query_report();
    if (::write(asked_write.get(), "+", 1) != 1) return std::string("no word back");
    for (int line = 0; line < 2; ++line) {
      char text[16];
      ssize_t got = ::read(STDIN_FILENO, text, sizeof text);
      report += " [" + std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0) + "]";
    }
    return report;
  });
  ASSERT_TRUE(pty.started());
  pty.type("abc\nde");
  EXPECT_EQ(pty.received(7), "abc\r\nde");  // echoed: the keys wait in the input
  ASSERT_EQ(::write(go_write.get(), "+", 1), 1);
  pollfd waiting{asked_read.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "no query made";
  pty.type("f\n");
  EXPECT_EQ(pty.report(), "none [abc\n] [def\n] restored");
}

TEST(TerminalQuery, WaitForKeyDiscardsTypedAheadInput) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Descriptor go_read(go[0]);
  Descriptor go_write(go[1]);
  Pty pty([&] {
    char byte = 0;
    if (::read(go_read.get(), &byte, 1) != 1) return std::string("no go");
    PosixSystem system;
    system.wait_for_key("");
    // What is left after the one key.
    return left_to_read();
  });
  ASSERT_TRUE(pty.started());
  pty.type("a");
  EXPECT_EQ(pty.received(1), "a");  // echoed: the key waits in the input
  ASSERT_EQ(::write(go_write.get(), "+", 1), 1);
  // Echo off: the pause has begun, with the key still there; once it is
  // gone, the pause is over and the wait reads the next key.
  EXPECT_TRUE(pty.comes_true([&] { return !pty.echoes() && pty.input_waiting() == 0; }))
      << "the typed-ahead key was not discarded";
  pty.type("bc");
  EXPECT_EQ(pty.report(), "left:c restored");
}

}  // namespace
}  // namespace kvl
