#include "terminal/pty_terminal.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <termios.h>
#include <unistd.h>

#include "terminal/vterm_screen.h"

namespace kvl {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program has gone: nobody reads the answer
    done += static_cast<std::size_t>(n);
  }
}

// Waits for the child until the deadline, then kills it. The wait status,
// or -1.
int wait_for(pid_t pid, Clock::time_point deadline, bool& timed_out) {
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      timed_out = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return status;
}

}  // namespace

TerminalRun run_in_terminal(const TerminalRequest& request) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = environment_of(request);
  std::vector<char*> argv_pointers = pointers_to(argv);
  std::vector<char*> env_pointers = pointers_to(env);

  VtermScreen terminal;
  struct winsize size = {};
  size.ws_row = ScreenShot::kRows;
  size.ws_col = ScreenShot::kColumns;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
  if (pid == 0) {
    if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) ::_exit(126);
    ::execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  Descriptor master_fd(master);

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
    struct pollfd poll_fd = {master_fd.get(), POLLIN, 0};
    int ready = ::poll(&poll_fd, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      ssize_t n = ::read(master_fd.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO: every descriptor of the terminal is closed
      terminal.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      write_all(master_fd.get(), terminal.take_answers());
    }
    if (!request.prompt.empty() && next_keys == Clock::time_point::max() && !sent &&
        terminal.shows(request.prompt)) {
      next_keys = Clock::now() + request.keys_delay;
    }
    if (Clock::now() >= next_keys) {
      if (request.signal != 0) {
        ::kill(pid, request.signal);
      } else {
        write_all(master_fd.get(), request.keys);
      }
      sent = true;
      next_keys = request.signal == 0 && request.repeat_keys ? Clock::now() + milliseconds(300)
                                                              : Clock::time_point::max();
    }
  }
  if (run.timed_out) deadline = Clock::now();  // kill it at once
  int status = wait_for(pid, deadline, run.timed_out);
  if (status >= 0 && WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (status >= 0 && WIFSIGNALED(status)) run.end_signal = WTERMSIG(status);
  // The master side reads the settings of the terminal the program had.
  termios settings {};
  run.line_input_at_exit = ::tcgetattr(master_fd.get(), &settings) == 0 &&
                           (settings.c_lflag & (ECHO | ICANON | ISIG)) == (ECHO | ICANON | ISIG);
  run.screen = terminal.shot();
  run.screen.scroll_region_reset = terminal.scroll_region_reset();
  return run;
}

}  // namespace kvl
