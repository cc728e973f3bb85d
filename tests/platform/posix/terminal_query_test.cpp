#include "platform/posix/terminal_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/posix/posix_system.h"

namespace kvl {
namespace {

TEST(CursorReply, OnlyAWellFormedAnswerCounts) {
  const struct {
    const char* reply;
    int row;  // 0: no answer
    int column;
  } cases[] = {
      {"\x1b[1;1R", 1, 1},     {"\x1b[12;40R", 12, 40},  {"\x1b[25;80R", 25, 80},
      {"\x1b[60;200R", 25, 80},  // a larger terminal: clamped to the screen
      {"\x1b[0;0R", 1, 1},       {"\x1b[0007;0009R", 7, 9},
      {"\x1b[12R", 0, 0},        {"\x1b[;5R", 0, 0},      {"\x1b[5;R", 0, 0},
      {"\x1b[1;2;3R", 0, 0},     {"\x1b[1;2", 0, 0},      {"x\x1b[1;2R", 0, 0},
      {"\x1b]1;2R", 0, 0},       {"\x1b[1 ;2R", 0, 0},    {"\x1b[99999;1R", 0, 0},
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
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave_name = ::ptsname(master_);
    int report[2];
    if (::pipe(report) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(report[0]);
      ::close(master_);
      ::setsid();
      int slave = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      ::dup2(slave, STDIN_FILENO);
      termios settings {};
      ::tcgetattr(slave, &settings);
      settings.c_lflag |= ICANON | ECHO;
      ::tcsetattr(slave, TCSANOW, &settings);
      ssize_t ready = ::write(report[1], "+", 1);
      std::string result = child_work();
      ::tcgetattr(slave, &settings);
      result += (settings.c_lflag & ECHO) && (settings.c_lflag & ICANON) ? " restored" : " not restored";
      ready += ::write(report[1], result.data(), result.size());
      ::_exit(ready > 0 ? 0 : 1);
    }
    ::close(report[1]);
    report_ = report[0];
    char ready = 0;
    if (::read(report_, &ready, 1) != 1) report_ = -1;
  }
  ~Pty() {
    // Closing the master first hangs up a child still waiting on it.
    if (master_ >= 0) ::close(master_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    if (report_ >= 0) ::close(report_);
  }

  bool started() const { return report_ >= 0; }
  void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // What the terminal was sent, waiting up to one second for `size` bytes.
  std::string received(std::size_t size) {
    std::string text;
    while (text.size() < size) {
      pollfd waiting{master_, POLLIN, 0};
      if (::poll(&waiting, 1, 1000) <= 0) break;
      char buffer[64];
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  // The child's report, waiting up to three seconds for it to end.
  std::string report() {
    std::string text;
    for (;;) {
      pollfd waiting{report_, POLLIN, 0};
      if (::poll(&waiting, 1, 3000) <= 0) return text + " (no end)";
      char buffer[64];
      ssize_t got = ::read(report_, buffer, sizeof buffer);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int master_ = -1;
  int report_ = -1;
  pid_t child_ = -1;
};

std::string query_report() {
  PosixSystem system;
  std::optional<CursorPosition> position = system.query_cursor_position();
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

TEST(TerminalQuery, WaitForKeyDiscardsTypedAheadInput) {
  Pty pty([] {
    PosixSystem system;
    system.wait_for_key();
    // What is left after the one key: read without waiting.
    termios settings {};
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
  });
  ASSERT_TRUE(pty.started());
  pty.type("a");  // typed ahead, during the pause
  ::usleep(800000);
  pty.type("bc");
  EXPECT_EQ(pty.report(), "left:c restored");
}

}  // namespace
}  // namespace kvl
