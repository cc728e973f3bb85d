#include "terminal/pty_terminal.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <termios.h>
#include <unistd.h>

#include "support/pseudo_terminal.h"
#include "support/spawn.h"
#include "terminal/vterm_screen.h"

namespace kvl {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<std::string> environment_of(const TerminalRequest& request) {
  std::vector<std::string> out = request.environment;
  auto add_unless_given = [&out](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& e : out) {
      if (e.compare(0, name.size(), name) == 0) return;
    }
    out.push_back(entry);
  };
  add_unless_given("TERM=xterm-256color");
  add_unless_given("LANG=C.UTF-8");
  add_unless_given("LC_ALL=C.UTF-8");
  add_unless_given("PATH=/usr/local/bin:/usr/bin:/bin");
  return out;
}

}  // namespace

TerminalRun run_in_terminal(const TerminalRequest& request) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = environment_of(request);
  std::vector<char*> argv_pointers = c_strings(argv);
  std::vector<char*> env_pointers = c_strings(env);

  VtermScreen terminal;
  PseudoTerminal pty(ScreenShot::kRows, ScreenShot::kColumns);
  pid_t pid = pty.start([&] {
    if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) return 126;
    ::execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    return 127;
  });

  TerminalRun run;
  Clock::time_point deadline = Clock::now() + request.timeout;
  Clock::time_point next_keys = Clock::time_point::max();  // the prompt not seen yet
  bool sent = false;  // keys typed once, or the signal sent
  char buffer[4096];
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) {
      run.timed_out = true;
      break;
    }
    auto wait = std::min(milliseconds(50),
                         std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
    struct pollfd poll_fd = {pty.master(), POLLIN, 0};
    int ready = ::poll(&poll_fd, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO: every descriptor of the terminal is closed
      terminal.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      pty.type(terminal.take_answers());
    }
    if (!request.prompt.empty() && next_keys == Clock::time_point::max() && !sent &&
        terminal.shows(request.prompt)) {
      next_keys = Clock::now() + request.keys_delay;
    }
    if (Clock::now() >= next_keys) {
      if (request.signal != 0) {
        ::kill(pid, request.signal);
      } else {
        pty.type(request.keys);
      }
      sent = true;
      next_keys = request.signal == 0 && request.repeat_keys ? Clock::now() + milliseconds(300)
                                                              : Clock::time_point::max();
    }
  }
  if (run.timed_out) deadline = Clock::now();  // kill it at once
  std::optional<int> status = wait_for_child_until(pid, deadline, run.timed_out);
  if (status && WIFEXITED(*status)) run.exit_status = WEXITSTATUS(*status);
  if (status && WIFSIGNALED(*status)) run.end_signal = WTERMSIG(*status);
  // The master side reads the settings of the terminal the program had.
  termios settings {};
  run.line_input_at_exit = ::tcgetattr(pty.master(), &settings) == 0 &&
                           (settings.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
  run.screen = terminal.shot();
  run.screen.scroll_region_reset = terminal.scroll_region_reset();
  return run;
}

}  // namespace kvl
