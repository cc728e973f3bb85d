#include "platform/posix/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/posix/errno_failure.h"
#include "platform/posix/exit_signals.h"
#include "platform/posix/group_watcher.h"
#include "platform/posix/terminal_hand_over.h"

extern char** environ;

namespace kvl {

namespace {

// Signals the child gets back at their defaults: the ones this program
// ignores or handles, and those a caller may have left ignored.
constexpr int kDefaultSignals[] = {SIGINT,  SIGQUIT, SIGPIPE, SIGTERM, SIGHUP,  SIGTSTP,
                                   SIGTTIN, SIGTTOU, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2};

class SpawnAttributes {
 public:
  // The child joins the process group `group`.
  explicit SpawnAttributes(pid_t group) {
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
        (error = ::posix_spawnattr_setpgroup(&attributes_, group)) != 0 ||
        (error = ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF |
                                                              POSIX_SPAWN_SETSIGMASK |
                                                              POSIX_SPAWN_SETPGROUP)) != 0) {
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

// The file actions of the spawn: the child takes the terminal's foreground
// for its group before its exec, when there is a terminal to take.
class SpawnActions {
 public:
  explicit SpawnActions(int terminal) {
    if (::posix_spawn_file_actions_init(&actions_) != 0)
      raise_failure(FailureKind::NotEnoughMemory, RaisePosition::SpawnAttributes);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
    if (terminal >= 0 && ::posix_spawn_file_actions_addtcsetpgrp_np(&actions_, terminal) == 0)
      takes_terminal_ = true;
#else
    (void)terminal;
#endif
  }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  const posix_spawn_file_actions_t* get() const { return &actions_; }
  bool takes_terminal() const { return takes_terminal_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool takes_terminal_ = false;
};

// The child's group was stopped (Ctrl-Z typed while it had the terminal, or
// a read of the terminal from the background): kvl's own job stops with it,
// as it would were they one group, and when kvl goes on, so does the child's
// group, with the terminal when kvl has it. A child stopped by anything else
// (SIGSTOP) is left to whoever stopped it.
void stop_with(pid_t group, int stop_signal, TerminalHandOver& terminal) {
  if (stop_signal != SIGTSTP && stop_signal != SIGTTIN && stop_signal != SIGTTOU) return;
  terminal.take_back();
  // A read before the hand-over was done: the child goes on with it.
  if (stop_signal != SIGTSTP && terminal.own_foreground()) {
    terminal.give_to(group);
    ::kill(-group, SIGCONT);
    return;
  }
  // kvl can't stop (the stop ignored, or no shell to make it go on): a
  // refused Ctrl-Z, the child goes on; a child that read from the
  // background would only stop again, and is left as it is.
  if (!stop_own_job(stop_signal) && stop_signal != SIGTSTP) return;
  terminal.give_to(group);
  ::kill(-group, SIGCONT);
}

// Waits until the child has ended, leaving it to be reaped; its stops are
// followed on the way.
siginfo_t wait_for_end(pid_t child, pid_t group, TerminalHandOver& terminal) {
  for (;;) {
    siginfo_t changed{};
    if (::waitid(P_PID, static_cast<id_t>(child), &changed, WEXITED | WSTOPPED | WNOWAIT) < 0) {
      if (errno == EINTR) continue;
      changed.si_code = CLD_EXITED;  // not kvl's child: nothing to wait for
      return changed;
    }
    if (changed.si_code != CLD_STOPPED && changed.si_code != CLD_TRAPPED) return changed;
    siginfo_t consumed{};
    ::waitid(P_PID, static_cast<id_t>(child), &consumed, WSTOPPED | WNOHANG);
    stop_with(group, changed.si_status, terminal);
  }
}

}  // namespace

ProgramEnd run_child_program(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  TerminalHandOver terminal;
  SpawnActions actions(terminal.descriptor());
  SignalsPassedOn passed_on;
  // The interpreter joins the watcher's group: a key typed at the terminal
  // reaches both.
  GroupWatcher watcher;
  const pid_t group = watcher.group();
  SpawnAttributes attributes(group);
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is used as given, never searched.
  int error =
      ::posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (error == ENOMEM) raise_failure(FailureKind::NotEnoughMemory, RaisePosition::SpawnNoMemory);
  if (error == ENOENT) raise_failure(FailureKind::FileNotFound, RaisePosition::SpawnNotFound);
  if (error != 0) raise_errno(error, RaisePosition::SpawnFailed);
  if (actions.takes_terminal()) {
    terminal.taken_by_child();
  } else {
    terminal.give_to(group);
  }

  // Every signal that would end kvl goes on to the child's whole group, and
  // kvl ends by it only once the child has: nothing the interpreter started
  // is left writing DIRS.LST behind kvl.
  passed_on.pass_to(group);
  const siginfo_t ended = wait_for_end(child, group, terminal);
  const int signal_number = passed_on.stop();
  // The run ends here, by the signal or as a failure: nothing the
  // interpreter started may go on writing DIRS.LST. The watcher is not
  // waited for yet, so the group's number is still its own.
  const bool ended_by_signal = ended.si_code != CLD_EXITED;
  const bool stopped_short = signal_number != 0 || ended_by_signal;
  if (stopped_short) ::kill(-group, SIGKILL);
  terminal.take_back();
  const bool interrupted = watcher.end();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // After a normal end, whatever is left of the group is what the
  // interpreter started and left running: ended here, so that nothing of
  // the run writes on after it. (A group's number is not taken again while
  // it has a member; one that ends between the wait and the kill would
  // have to have its number reused by a new group at once.)
  const bool left_running = !stopped_short && (::kill(-group, SIGKILL) == 0 || errno == EPERM);
  if (signal_number != 0) end_by_signal(signal_number);
  if (ended_by_signal) return ProgramEnd::EndedBySignal;
  if (interrupted) return ProgramEnd::Interrupted;
  if (left_running) return ProgramEnd::LeftRunning;
  return ended.si_status == 0 ? ProgramEnd::Exited : ProgramEnd::ExitedWithError;
}

}  // namespace kvl
