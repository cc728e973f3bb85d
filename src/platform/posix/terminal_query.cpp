#include "platform/posix/terminal_query.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/posix/descriptor.h"
#include "platform/posix/exit_signals.h"

namespace kvl {

namespace {

// Input without echo, byte by byte; the old settings come back at scope end.
// ISIG is off too, so that a Ctrl-C typed meanwhile is a byte and cannot end
// the program with echo left off.
class QuietInput {
 public:
  explicit QuietInput(int descriptor) : descriptor_(descriptor) {
    if (::tcgetattr(descriptor, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    restore_input_settings_on_exit(descriptor, &saved_, &quiet);
    active_ = ::tcsetattr(descriptor, TCSANOW, &quiet) == 0;
    if (!active_) restore_input_settings_on_exit(descriptor, nullptr);
  }
  ~QuietInput() {
    if (!active_) return;
    ::tcsetattr(descriptor_, TCSANOW, &saved_);
    restore_input_settings_on_exit(descriptor_, nullptr);
  }
  QuietInput(const QuietInput&) = delete;
  QuietInput& operator=(const QuietInput&) = delete;

  bool active() const { return active_; }

 private:
  int descriptor_;
  termios saved_{};
  bool active_ = false;
};

long long now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// /dev/tty is the controlling terminal; a descriptor is that terminal when
// the terminal's session is kvl's own. A job in the background may not
// change its settings or read it (the shell's job control would stop it).
bool is_foreground_on_controlling_terminal(int descriptor) {
  const pid_t session = ::tcgetsid(descriptor);
  return session != -1 && session == ::getsid(0) && ::tcgetpgrp(descriptor) == ::getpgrp();
}

// Unknown counts as pending: better no query than lost keys.
bool input_pending(int descriptor) {
  int waiting = 0;
  return ::ioctl(descriptor, FIONREAD, &waiting) != 0 || waiting > 0;
}

// Whether `bytes` can be the start of "ESC [ row ; col R" (at most 4 digits
// each).
bool begins_cursor_reply(std::string_view bytes) {
  int field = 0;
  int digits = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (i == 0) {
      if (c != '\x1b') return false;
    } else if (i == 1) {
      if (c != '[') return false;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 4) return false;
    } else if (c == ';' && field == 0 && digits > 0) {
      field = 1;
      digits = 0;
    } else if (c == 'R' && field == 1 && digits > 0) {
      return i + 1 == bytes.size();
    } else {
      return false;
    }
  }
  return true;
}

// Puts bytes read from the terminal back into its input, as if typed again,
// ahead of what waits there still (that is read and put back after them).
// Where the host refuses that (a hardened kernel), they are lost.
void give_back(int terminal, std::string bytes) {
  int waiting = 0;
  if (::ioctl(terminal, FIONREAD, &waiting) == 0 && waiting > 0) {
    std::string rest(static_cast<std::size_t>(waiting), '\0');
    const ssize_t got = ::read(terminal, rest.data(), rest.size());
    if (got > 0) bytes.append(rest.data(), static_cast<std::size_t>(got));
  }
  for (char byte : bytes) {
    if (::ioctl(terminal, TIOCSTI, &byte) != 0) return;
  }
}

}  // namespace

// Numbers of more than 4 digits are not an answer any terminal gives.
std::optional<CursorPosition> parse_cursor_reply(std::string_view reply) {
  if (reply.size() < 6 || reply[0] != '\x1b' || reply[1] != '[' || reply.back() != 'R')
    return std::nullopt;
  int numbers[2] = {0, 0};
  int index = 0;
  int digits = 0;
  for (std::size_t i = 2; i + 1 < reply.size(); ++i) {
    char c = reply[i];
    if (c >= '0' && c <= '9' && digits < 4) {
      numbers[index] = numbers[index] * 10 + (c - '0');
      ++digits;
    } else if (c == ';' && index == 0 && digits > 0) {
      index = 1;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (index != 1 || digits == 0) return std::nullopt;
  return CursorPosition{clamp(numbers[0], 1, 25), clamp(numbers[1], 1, 80)};
}

std::optional<CursorPosition> query_terminal_cursor(std::string_view request, ReplyWait wait) {
  if (request.empty()) return std::nullopt;
  Descriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid() || !is_foreground_on_controlling_terminal(STDOUT_FILENO)) return std::nullopt;
  // Keys typed ahead belong to whatever runs next: the reply would be read
  // along with them, so with any pending there is no query. Line input
  // shows whole lines only; a line still being typed shows once the
  // settings are changed, which keeps it.
  if (input_pending(tty.get())) return std::nullopt;
  QuietInput quiet(tty.get());
  if (!quiet.active() || input_pending(tty.get())) return std::nullopt;

  if (::write(tty.get(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }

  // The answer is used when it comes in time; one that comes later, until
  // the late limit, is still read, so that it is never left for whatever
  // reads the terminal next (a shell would take it as typed). Keys typed
  // before it are no part of it: they go back to the input, in order, for
  // the next reader, and the answer is still waited for.
  const long long asked = now_ms();
  std::string typed;
  std::string reply;  // what can still be the start of the answer
  while (reply.empty() || reply.back() != 'R') {
    const long long left = asked + wait.late_ms - now_ms();
    pollfd waiting{tty.get(), POLLIN, 0};
    const int ready = left <= 0 ? 0 : ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    char byte = 0;
    const ssize_t got = ready > 0 ? ::read(tty.get(), &byte, 1) : 0;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      give_back(tty.get(), typed + reply);
      return std::nullopt;
    }
    reply += byte;
    while (!reply.empty() && !begins_cursor_reply(reply)) {
      typed += reply.front();
      reply.erase(0, 1);
    }
  }
  if (!typed.empty()) give_back(tty.get(), typed);
  if (now_ms() - asked >= wait.in_time_ms) return std::nullopt;
  return parse_cursor_reply(reply);
}

void wait_for_terminal_key(const std::function<void()>& show_prompt) {
  // Echo goes off before the prompt and the pause, so keys typed during
  // them never show.
  QuietInput quiet(STDIN_FILENO);
  show_prompt();
  timespec pause{0, 500000000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  if (!quiet.active()) return;
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace kvl
