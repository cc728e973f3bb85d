#include "platform/posix/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/posix/errno_failure.h"
#include "platform/posix/exit_signals.h"

extern char** environ;

namespace kvl {

namespace {

// Signals the child gets back at their defaults: the ones this program
// ignores or handles, and those a caller may have left ignored.
constexpr int kDefaultSignals[] = {SIGINT,  SIGQUIT, SIGPIPE, SIGTERM, SIGHUP,  SIGTSTP,
                                   SIGTTIN, SIGTTOU, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2};

class SpawnAttributes {
 public:
  SpawnAttributes() {
    int error = ::posix_spawnattr_init(&attributes_);
    if (error != 0) raise(error);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : kDefaultSignals) {
      // A caller's nohup holds for the interpreter too; SIGINT and SIGQUIT
      // come back at their defaults, so that Ctrl-C stops a hung one.
      const bool keyboard = signal_number == SIGINT || signal_number == SIGQUIT;
      if (!keyboard && ignored_from_start(signal_number)) continue;
      sigaddset(&defaults, signal_number);
    }
    sigset_t empty;
    sigemptyset(&empty);
    if ((error = ::posix_spawnattr_setsigdefault(&attributes_, &defaults)) != 0 ||
        (error = ::posix_spawnattr_setsigmask(&attributes_, &empty)) != 0 ||
        (error = ::posix_spawnattr_setflags(&attributes_,
                                            POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)) != 0) {
      ::posix_spawnattr_destroy(&attributes_);
      raise(error);
    }
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  [[noreturn]] static void raise(int error) {
    if (error == ENOMEM)
      raise_failure(FailureKind::NotEnoughMemory, RaisePosition::SpawnAttributes);
    raise_errno(error, RaisePosition::SpawnAttributes);
  }
  posix_spawnattr_t attributes_;
};

// SIGINT and SIGQUIT are ignored while the child runs, so that Ctrl-C stops
// the child and not this program; the previous dispositions come back after.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_interrupt_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~IgnoredInterrupts() {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

}  // namespace

void run_child_program(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  IgnoredInterrupts ignored;
  SignalsPassedOn passed_on;
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is used as given, never searched.
  int error =
      ::posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv.data(), environ);
  if (error == ENOMEM) raise_failure(FailureKind::NotEnoughMemory, RaisePosition::SpawnNoMemory);
  if (error == ENOENT) raise_failure(FailureKind::FileNotFound, RaisePosition::SpawnNotFound);
  if (error != 0) raise_errno(error, RaisePosition::SpawnFailed);

  // SIGTERM, SIGHUP and the like go on to the child, and kvl ends by them
  // only once the child has: no interpreter is left writing DIRS.LST
  // behind kvl.
  passed_on.pass_to(child);
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  const int signal_number = passed_on.stop();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (signal_number != 0) end_by_signal(signal_number);
}

}  // namespace kvl
