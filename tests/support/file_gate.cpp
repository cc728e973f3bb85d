// file_gate PID FILE open|read N ACTION
//
// Holds the N-th opening (or read) of FILE by process PID until ACTION, run
// by /bin/sh with GATE_PID set to PID, has ended; every other opening or
// read of FILE goes on at once. It returns as soon as FILE is watched; the
// watch goes on in the background and ends after that N-th event, or after
// a minute. N = 0 only tells whether a watch can be set here (exit 0).
//
// Tests use it to act at a known step of a run on regular files: a step
// that a FIFO would have held is now refused. The watch is a fanotify
// permission mark, which needs CAP_SYS_ADMIN; without it the exit status
// is 1 and the caller skips.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6 || (std::strcmp(argv[3], "open") != 0 && std::strcmp(argv[3], "read") != 0)) {
    std::fprintf(stderr, "usage: file_gate PID FILE open|read N ACTION\n");
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
  const int held = std::atoi(argv[4]);
  int gate = ::fanotify_init(FAN_CLOEXEC | FAN_CLASS_CONTENT, O_RDONLY | O_CLOEXEC);
  if (gate < 0) {
    std::perror("fanotify_init");
    return 1;
  }
  const std::uint64_t mask = std::strcmp(argv[3], "open") == 0 ? FAN_OPEN_PERM : FAN_ACCESS_PERM;
  if (::fanotify_mark(gate, FAN_MARK_ADD, mask, AT_FDCWD, argv[2]) != 0) {
    std::perror("fanotify_mark");
    return 1;
  }
  if (held == 0) return 0;
  // The caller goes on only once the watcher has left its process group
  // and session: an interpreter that runs file_gate and exits must not
  // leave kvl a member of its group still there, however late the
  // watcher gets to run.
  int left[2];
  if (::pipe(left) != 0) return 1;
  pid_t watcher = ::fork();
  if (watcher < 0) return 1;
  if (watcher > 0) {
    ::close(left[1]);
    char byte = 0;
    ssize_t got;
    while ((got = ::read(left[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    return got == 1 ? 0 : 1;  // the watch is set and on its own
  }

  // Holds nothing of the caller's: a test reading the caller's output
  // until its end must not wait for the watch.
  ::close(left[0]);
  if (::setsid() < 0) return 1;
  if (::write(left[1], "x", 1) != 1) return 1;
  ::close(left[1]);
  int null = ::open("/dev/null", O_RDWR);
  for (int descriptor = 0; descriptor < 3; ++descriptor) ::dup2(null, descriptor);
  ::setenv("GATE_PID", argv[1], 1);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int seen = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd ready{gate, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return 0;
    alignas(fanotify_event_metadata) char buffer[4096];
    ssize_t length = ::read(gate, buffer, sizeof buffer);
    if (length <= 0) return 0;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
      const bool hold = event->pid == pid && ++seen == held;
      if (hold) {
        int status = std::system(argv[5]);
        (void)status;
      }
      fanotify_response response{event->fd, FAN_ALLOW};
      if (::write(gate, &response, sizeof response) < 0) return 1;
      if (event->fd >= 0) ::close(event->fd);
      if (hold) return 0;
    }
  }
}
