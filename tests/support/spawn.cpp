/*
 * Starts programs with posix_spawn, waits for them and reduces their end to one number. Both run
 * functions prepare the standard descriptors as spawn actions and share spawn_and_wait, which adds
 * the sanitizer options, waits and checks for reports. The wait functions also serve callers that
 * forked a child themselves.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "platform/posix/descriptor.h"
#include "support/sanitizer_log.h"
#include "support/temp_dir.h"

namespace kvl {

namespace {

// A shell-free start in `directory`: the child changes directory itself.
std::vector<std::string> in_directory(const std::vector<std::string>& argv,
                                      const std::string& directory) {
  // env replaces itself with the program, so the process waited for is the program itself. A
  // program that cannot be found therefore shows as env's status 127, not as an exception.
  std::vector<std::string> full = {"/usr/bin/env", "-C", directory, "--"};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

// Ties the actions' init and destroy to a scope, so they are released when a start throws. Copying
// is barred because two objects would destroy the same actions.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

int spawn_and_wait(std::vector<std::string> argv, std::vector<std::string> environment,
                   SpawnActions& actions, SpawnAttributes* attributes) {
  // An empty list always means this default, so a caller cannot ask for a child with no
  // environment at all.
  if (environment.empty()) environment = {"PATH=/usr/bin:/bin", "LANG=C"};
  SanitizerLog sanitizers;
  environment = sanitizers.environment(std::move(environment));
  // These arrays point into argv and environment, so neither may change between here and the
  // start; the sanitizer options are added before.
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> envp = c_strings(environment);
  pid_t pid;
  // posix_spawn returns its error instead of setting errno, and does not search PATH: args[0] must
  // be a path.
  int error = posix_spawn(&pid, args[0], actions.get(), attributes ? attributes->get() : nullptr,
                          args.data(), envp.data());
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  std::optional<int> status = wait_for_child(pid);
  if (!status) throw std::runtime_error("lost the child " + argv[0]);
  int exit_status = exit_status_of(*status);
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  // A report marks the test as failed, but the status is still returned to the caller.
  sanitizers.check(command, exit_status);
  return exit_status;
}

}  // namespace

Outcome run_captured(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment) {
  TempDir capture;
  // A file rather than a pipe: nobody has to drain it while the child runs, so long output cannot
  // block the child. It is read only after the wait.
  std::string output_path = capture / "stdout";
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), 1, output_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Outcome outcome;
  outcome.status = spawn_and_wait(in_directory(argv, directory), environment, actions, nullptr);
  outcome.output = capture.read("stdout");
  return outcome;
}

int run_into_closed_pipe(const std::vector<std::string>& argv, const std::string& directory) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  Descriptor reading(ends[0]);
  Descriptor writing(ends[1]);
  // Closed before the start, so that no process holds a reading end and the child's first write to
  // the pipe meets SIGPIPE. A child killed by it gives 128 + 13 = 141.
  reading.reset();
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), writing.get(), 1);
  posix_spawn_file_actions_addclose(actions.get(), writing.get());
  SpawnAttributes attributes;
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // An ignored signal stays ignored across exec, so the default is asked for explicitly. The set
  // has effect only with the flag below.
  posix_spawnattr_setsigdefault(attributes.get(), &pipe_signal);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF);
  return spawn_and_wait(in_directory(argv, directory), {}, actions, &attributes);
}

// The pointers hold only while `texts` lives and its strings are left unchanged.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

int exit_status_of(int wait_status) {
  // A child that exits with 3 gives 3; one ended by SIGTERM gives 128 + 15 = 143.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

std::optional<int> wait_for_child(pid_t pid) {
  int status = 0;
  // Only an interruption is worth another wait; ECHILD would repeat for ever.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

std::optional<int> wait_for_child_until(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                        bool& timed_out) {
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs. Looking before testing the deadline means a child
    // that has already ended is reported without a kill, even when the deadline is past.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Only ever set to true here, so the caller must start it as false.
      timed_out = true;
      ::kill(pid, SIGKILL);
      // Collects the killed child, so that no zombie is left behind.
      return wait_for_child(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace kvl
