#include "platform/posix/group_watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_failure.h"

namespace kvl {

namespace {

// The watcher's own: written by its handler, read when it ends.
volatile sig_atomic_t g_interrupt = 0;

extern "C" void note_interrupt(int signal_number) {
  if (g_interrupt == 0) g_interrupt = signal_number;
}

// The watcher, after the fork: only async-signal-safe calls. kvl's
// handlers are not its own (a signal kvl would pass on or stop by acts on
// the watcher as on any process); a signal ignored stays ignored (nohup).
[[noreturn]] void watch(int going_on) {
  for (int signal_number = 1; signal_number < 32; ++signal_number) {
    struct sigaction now {};
    if (::sigaction(signal_number, nullptr, &now) != 0) continue;
    if (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL) continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
  }
  // Even where kvl was started with them ignored: the interpreter gets them
  // at their defaults, and a key typed counts.
  struct sigaction noting {};
  noting.sa_handler = note_interrupt;
  sigemptyset(&noting.sa_mask);
  ::sigaction(SIGINT, &noting, nullptr);
  ::sigaction(SIGQUIT, &noting, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  char byte = 0;
  while (::read(going_on, &byte, 1) < 0 && errno == EINTR) {
  }
  // An interrupt that reached the group before kvl closed the pipe was
  // handled before read returned.
  ::_exit(g_interrupt);
}

}  // namespace

GroupWatcher::GroupWatcher() {
  int ends[2];
  if (::pipe(ends) != 0) raise_errno(errno, RaisePosition::SpawnGroupWatcher);
  Descriptor reading(ends[0]);
  going_on_ = Descriptor(ends[1]);
  // Neither end reaches the interpreter.
  if (::fcntl(ends[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) != 0)
    raise_errno(errno, RaisePosition::SpawnGroupWatcher);
  pid_ = ::fork();
  if (pid_ < 0) raise_errno(errno, RaisePosition::SpawnGroupWatcher);
  if (pid_ == 0) {
    ::setpgid(0, 0);
    ::close(going_on_.get());
    watch(reading.get());
  }
  // Here too, so that the group is there before the interpreter joins it,
  // whichever runs first.
  ::setpgid(pid_, pid_);
}

GroupWatcher::~GroupWatcher() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool GroupWatcher::end() {
  going_on_.reset();
  // A watcher stopped with the group (Ctrl-Z) would never see the pipe end.
  ::kill(pid_, SIGCONT);
  int status = 0;
  pid_t waited = 0;
  while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (waited < 0) return false;
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace kvl
