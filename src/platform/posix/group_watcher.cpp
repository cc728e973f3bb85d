#include "platform/posix/group_watcher.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_failure.h"

// On Linux the watcher is a clone that shares kvl's memory rather than a
// copy of it: no page tables to copy at the start, nor to tear down at the
// end. The sanitizers' run-time can't follow a second process in its
// memory, so their builds fork.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KVL_SANITIZED 1
#endif
#endif
#if defined(__linux__) && !defined(__hppa__) && !defined(KVL_SANITIZED)
#define KVL_WATCHER_SHARES_MEMORY 1
#endif

namespace kvl {

namespace {

// The watcher's own: written by its handler, read when it ends.
volatile sig_atomic_t g_interrupt = 0;

extern "C" void note_interrupt(int signal_number) {
  if (g_interrupt == 0) g_interrupt = signal_number;
}

// kvl's handlers are not the watcher's, and nothing but an interrupt, or
// SIGKILL, may end it before kvl has seen the end of the interpreter: the
// signals kvl passes on or stops by are the interpreter's business.
constexpr int kIgnoredByWatcher[] = {SIGTERM,   SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,
                                     SIGVTALRM, SIGPROF, SIGXCPU, SIGTSTP, SIGTTIN,
                                     SIGTTOU,   SIGPIPE, SIGXFSZ};

// The pipe's ends, for the watcher to take at its start.
struct WatcherStart {
  int reading = -1;
  int writing = -1;
};
WatcherStart g_start;

// The watcher: only async-signal-safe calls, and none whose failure errno
// would have to tell (sharing kvl's memory, it shares kvl's errno). With
// SA_RESTART, an interrupt does not end the read.
[[noreturn]] void watch() {
  const int reading = g_start.reading;
  ::close(g_start.writing);
  ::setpgid(0, 0);
  struct sigaction noting {};
  noting.sa_handler = note_interrupt;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  // Even where kvl was started with them ignored: the interpreter gets them
  // at their defaults, and a key typed counts.
  ::sigaction(SIGINT, &noting, nullptr);
  ::sigaction(SIGQUIT, &noting, nullptr);
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  for (int signal_number : kIgnoredByWatcher) ::sigaction(signal_number, &ignoring, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  char byte = 0;
  // No byte: kvl has gone (killed), and nothing of the group may write on.
  if (::read(reading, &byte, 1) == 0) ::kill(0, SIGKILL);
  // An interrupt that reached the group before kvl's byte was handled
  // before read returned.
  ::_exit(g_interrupt);
}

#ifdef KVL_WATCHER_SHARES_MEMORY
// One watcher at a time.
alignas(64) char g_watcher_stack[64 * 1024];

int watch_from_clone(void*) { watch(); }
#endif

pid_t start_watcher() {
#ifdef KVL_WATCHER_SHARES_MEMORY
  return ::clone(watch_from_clone, g_watcher_stack + sizeof g_watcher_stack, CLONE_VM | SIGCHLD,
                 nullptr);
#else
  const pid_t pid = ::fork();
  if (pid == 0) watch();
  return pid;
#endif
}

}  // namespace

GroupWatcher::GroupWatcher() {
  int ends[2];
  // Neither end reaches the interpreter.
  if (::pipe2(ends, O_CLOEXEC) != 0) raise_errno(errno, RaisePosition::SpawnGroupWatcher);
  reading_ = Descriptor(ends[0]);
  going_on_ = Descriptor(ends[1]);
  g_interrupt = 0;
  g_start.reading = ends[0];
  g_start.writing = ends[1];
  // The watcher starts with every signal held back, until it has its own
  // dispositions: a handler of kvl's would run in it.
  sigset_t all;
  sigfillset(&all);
  sigset_t previous;
  ::sigprocmask(SIG_SETMASK, &all, &previous);
  pid_ = start_watcher();
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (pid_ < 0) raise_errno(error, RaisePosition::SpawnGroupWatcher);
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
  const char done = 1;
  while (::write(going_on_.get(), &done, 1) < 0 && errno == EINTR) {
  }
  going_on_.reset();
  reading_.reset();
  // A watcher stopped (SIGSTOP) would never read the byte.
  ::kill(pid_, SIGCONT);
  int status = 0;
  pid_t waited = 0;
  while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // How it ended can't be told (SIGCHLD ignored, it was reaped unseen): no
  // run may pass on that.
  if (waited < 0) return true;
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

}  // namespace kvl
