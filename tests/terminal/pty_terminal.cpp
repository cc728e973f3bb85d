#include "terminal/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include "platform/posix/descriptor.h"
#include "support/pseudo_terminal.h"
#include "support/sanitizer_log.h"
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

// Whether the program has ended; it stays to be waited for.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

int count_cursor_reports(const std::string& answers) {
  int reports = 0;
  for (char c : answers) reports += c == 'R';
  return reports;
}

}  // namespace

TerminalRun run_in_terminal(const TerminalRequest& request) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv = request.argv;
  SanitizerLog sanitizers;
  std::vector<std::string> env = sanitizers.environment(environment_of(request));
  std::vector<char*> argv_pointers = c_strings(argv);
  std::vector<char*> env_pointers = c_strings(env);
  // The child reports that it holds the terminal, then waits for the word to
  // start the program: keys typed meanwhile are typed ahead.
  int ready_pipe[2];
  int go_pipe[2];
  if (::pipe2(ready_pipe, O_CLOEXEC) != 0 || ::pipe2(go_pipe, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  Descriptor ready_read(ready_pipe[0]), ready_write(ready_pipe[1]);
  Descriptor go_read(go_pipe[0]), go_write(go_pipe[1]);

  VtermScreen terminal(request.rows, request.columns);
  PseudoTerminal pty(request.rows, request.columns);
  pid_t pid = pty.start([&] {
    char byte = 0;
    if (::write(ready_write.get(), "+", 1) != 1 || ::read(go_read.get(), &byte, 1) != 1) return 125;
    if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) return 126;
    // A program ended by SIGQUIT leaves no core file behind.
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // The program starts as an interactive shell starts it: every signal at
    // its default and none blocked, even when the tests run in a background
    // job, which ignores SIGINT and SIGQUIT.
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      ::sigaction(signal_number, &by_default, nullptr);  // fails harmlessly for SIGKILL, SIGSTOP
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    return 127;
  });
  ready_write.reset();
  go_read.reset();
  char byte = 0;
  while (::read(ready_read.get(), &byte, 1) < 0 && errno == EINTR) {
  }
  if (!request.typed_ahead.empty()) {
    pty.type(request.typed_ahead);
    // Once the terminal has echoed them, the keys wait in its input.
    terminal.feed(pty.received(request.typed_ahead.size(), std::chrono::seconds(5)));
  }
  if (::write(go_write.get(), "+", 1) != 1)
    throw std::system_error(errno, std::generic_category(), "go");

  TerminalRun run;
  Clock::time_point deadline = Clock::now() + request.timeout;
  Clock::time_point next_keys = Clock::time_point::max();  // the prompt not seen yet
  bool sent = false;                                       // keys typed once, or the signal sent
  bool ended = false;
  char buffer[4096];
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) {
      run.timed_out = true;
      break;
    }
    // After the end, what is still to come is read until the terminal has
    // been quiet for a while.
    auto wait =
        std::min(milliseconds(ended ? 100 : 50),
                 std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
    struct pollfd poll_fd = {pty.master(), POLLIN, 0};
    int ready = ::poll(&poll_fd, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && ended) break;
    if (ready > 0) {
      ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO: every descriptor of the terminal is closed
      terminal.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      std::string answers = terminal.take_answers();
      const int reports = count_cursor_reports(answers);
      run.cursor_queries += reports;
      if (request.signal_at_cursor_query && request.signal != 0 && !sent && reports > 0) {
        ::kill(request.signal_to_foreground_job ? -::tcgetpgrp(pty.master()) : pid, request.signal);
        sent = true;
      } else {
        pty.type(answers);
      }
    }
    if (!ended && has_ended(pid)) ended = true;
    if (!request.prompt.empty() && next_keys == Clock::time_point::max() && !sent &&
        terminal.showed(request.prompt)) {
      next_keys = Clock::now() + request.keys_delay;
    }
    if (Clock::now() >= next_keys) {
      if (request.signal != 0) {
        ::kill(request.signal_to_foreground_job ? -::tcgetpgrp(pty.master()) : pid, request.signal);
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
  sanitizers.check(argv[0], run.exit_status);
  // The master side reads the settings of the terminal the program had.
  termios settings{};
  run.line_input_at_exit = ::tcgetattr(pty.master(), &settings) == 0 &&
                           (settings.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
  run.screen = terminal.shot();
  run.screen.scroll_region_reset = terminal.scroll_region_reset();
  return run;
}

}  // namespace kvl
