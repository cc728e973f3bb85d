#include "platform/posix/exit_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kvl {

namespace {

// Every signal whose default action ends the process, but for the faults
// of the program itself (SIGSEGV and the like), SIGPIPE and SIGXFSZ, which
// are ignored.
constexpr int kEndingSignals[] = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,  SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// Ignored for the whole run: a write to a closed pipe is lost and the run
// goes on; a write past the file-size limit fails (EFBIG) as on a full disk.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// Read from the handler, so fixed buffers and flags only; the signal fences
// keep the compiler from moving a write of the data past its flag.
char g_reset[256];
std::size_t g_reset_size = 0;
termios g_input_settings;
termios g_changed_settings;  // what kvl set, again after a stop
int g_input_descriptor = -1;
volatile sig_atomic_t g_input_changed = 0;
volatile sig_atomic_t g_child = 0;      // the process group signals are passed on to, or 0
volatile sig_atomic_t g_passed_on = 0;  // the first signal passed on
sigset_t g_ignored_from_start;
volatile sig_atomic_t g_continued = 0;  // times stopped and continued
volatile sig_atomic_t g_went_on = 0;    // a SIGCONT came during stop_own_job

void put_terminal_back() {
  if (g_input_changed) ::tcsetattr(g_input_descriptor, TCSANOW, &g_input_settings);
  if (g_reset_size > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_reset, g_reset_size);
    (void)ignored;
  }
}

// Async-signal-safe: tcsetattr, write, sigaction, sigprocmask, raise, _exit.
[[noreturn]] void put_terminal_back_and_end(int signal_number) {
  put_terminal_back();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

extern "C" void on_ending_signal(int signal_number) {
  const pid_t group = static_cast<pid_t>(g_child);
  if (group > 0) {
    // A stopped group would only act on it once continued, as a shell's
    // kill does it.
    ::kill(-group, signal_number);
    ::kill(-group, SIGCONT);
    if (g_passed_on == 0) g_passed_on = signal_number;
    return;
  }
  put_terminal_back_and_end(signal_number);
}

// Ctrl-Z: the shell gets the terminal as it was before kvl, and kvl stops.
// When it goes on, its input settings come back; its display finds out
// through times_continued() and takes nothing on the screen for granted.
extern "C" void on_stop(int) {
  const int saved_errno = errno;
  put_terminal_back();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  ::sigaction(SIGTSTP, &stop, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  if (g_input_changed) ::tcsetattr(g_input_descriptor, TCSANOW, &g_changed_settings);
  g_continued = g_continued + 1;
  errno = saved_errno;
}

extern "C" void note_going_on(int) { g_went_on = 1; }

void hold(const sigset_t& signals, int how, sigset_t* previous = nullptr) {
  ::sigprocmask(how, &signals, previous);
}

}  // namespace

void restore_input_settings_on_exit(int descriptor, const termios* settings,
                                    const termios* changed_to) {
  g_input_changed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!settings) return;
  g_input_descriptor = descriptor;
  g_input_settings = *settings;
  g_changed_settings = changed_to ? *changed_to : *settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_input_changed = 1;
}

void install_exit_signals(const std::string& terminal_reset) {
  g_reset_size = terminal_reset.size() < sizeof g_reset ? terminal_reset.size() : 0;
  std::memcpy(g_reset, terminal_reset.data(), g_reset_size);
  std::atomic_signal_fence(std::memory_order_seq_cst);

  sigemptyset(&g_ignored_from_start);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal_number : kIgnoredSignals) {
    struct sigaction before {};
    ::sigaction(signal_number, &ignore, &before);
    // A caller's SIGPIPE is no nohup: the interpreter gets it at its default.
    if (before.sa_handler == SIG_IGN && signal_number != SIGPIPE)
      sigaddset(&g_ignored_from_start, signal_number);
  }
  // Inherited ignored, SIGCHLD would have the kernel reap the interpreter
  // unseen: how it ended could not be learned.
  struct sigaction child {};
  ::sigaction(SIGCHLD, nullptr, &child);
  if (child.sa_handler == SIG_IGN) {
    child.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &child, nullptr);
  }

  struct sigaction end {};
  end.sa_handler = on_ending_signal;
  // One handler at a time: a second signal waits until the first has ended
  // the program.
  sigemptyset(&end.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&end.sa_mask, signal_number);
  for (int signal_number : kEndingSignals) {
    struct sigaction before {};
    ::sigaction(signal_number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) {
      sigaddset(&g_ignored_from_start, signal_number);
      continue;
    }
    ::sigaction(signal_number, &end, nullptr);
  }
  struct sigaction stop {};
  ::sigaction(SIGTSTP, nullptr, &stop);
  if (stop.sa_handler != SIG_IGN) {
    stop.sa_handler = on_stop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (int signal_number : kEndingSignals) sigaddset(&stop.sa_mask, signal_number);
    ::sigaction(SIGTSTP, &stop, nullptr);
  }
}

unsigned long times_continued() { return static_cast<unsigned long>(g_continued); }

bool ignored_from_start(int signal_number) {
  return sigismember(&g_ignored_from_start, signal_number) == 1;
}

void end_by_signal(int signal_number) { put_terminal_back_and_end(signal_number); }

bool stop_own_job(int stop_signal) {
  g_went_on = 0;
  struct sigaction noting {};
  noting.sa_handler = note_going_on;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  struct sigaction before {};
  ::sigaction(SIGCONT, &noting, &before);
  // kvl stops before kill returns, and the SIGCONT that makes it go on is
  // handled before it does.
  ::kill(0, stop_signal);
  ::sigaction(SIGCONT, &before, nullptr);
  return g_went_on != 0;
}

SignalsPassedOn::SignalsPassedOn() {
  sigemptyset(&held_);
  for (int signal_number : kEndingSignals) sigaddset(&held_, signal_number);
  hold(held_, SIG_BLOCK, &previous_mask_);
}

SignalsPassedOn::~SignalsPassedOn() {
  g_child = 0;
  // A signal that came after stop() is delivered now and ends kvl.
  hold(previous_mask_, SIG_SETMASK);
}

void SignalsPassedOn::pass_to(pid_t child) {
  g_passed_on = 0;
  g_child = child;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  hold(held_, SIG_UNBLOCK);  // one that came during the spawn goes to the child now
}

int SignalsPassedOn::stop() {
  hold(held_, SIG_BLOCK);
  g_child = 0;
  return g_passed_on;
}

}  // namespace kvl
