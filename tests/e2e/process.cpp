/*
 * Starts programs with posix_spawn and waits for them, and gives tests scratch directories to work
 * in. Both launchers go through env, which changes to the wanted directory in the child, so the
 * test process keeps its own. One sends standard output to a file in a scratch directory and reads
 * it back after the exit; the other gives the child a pipe nobody reads. Standard error is
 * inherited in both.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvl::e2e {

Outcome run_captured(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment) {
  TempDir capture;
  std::string output_path = capture / "stdout";
  // A shell-free start in `directory`: the child changes directory itself.
  std::vector<std::string> full = {"/usr/bin/env", "-C", directory, "--"};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  // These pointers lead into the strings of `full`, which must stay unchanged until the spawn.
  for (std::string& a : full) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env = environment;
  // An empty list selects these defaults; it doesn't give the child an empty environment.
  if (env.empty()) env = {"PATH=/usr/bin:/bin", "LANG=C"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // A file, unlike a pipe, can't fill up and block the child while the parent only waits.
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  int wait_status = 0;
  // A signal can interrupt the wait, so it is repeated.
  while (waitpid(pid, &wait_status, 0) < 0) {
  }
  Outcome outcome;
  // A child killed by SIGKILL (9) gives 137. A program env can't find gives env's own 127, not an
  // exception.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.output = capture.read("stdout");
  return outcome;
}

int run_into_closed_pipe(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<std::string> full = {"/usr/bin/env", "-C", directory, "--"};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& a : full) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  // Closed before the spawn, so the child inherits no reading end and its writes find the pipe
  // broken.
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // An ignored SIGPIPE would stay ignored across exec, and writes would fail with EPIPE instead of
  // ending the child.
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
  }
  // Death by SIGPIPE (13) gives 141.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvl-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(*this / name, std::ios::binary);
  out << content;
}

void TempDir::mkdir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

// A file that can't be opened reads as "", just like an empty one.
std::string TempDir::read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status doesn't follow links, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(*this / name, ignored));
}

std::string upper(std::string text) {
  for (char& c : text) {
    // 'a' (97) becomes 'A' (65); bytes outside a-z stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

}  // namespace kvl::e2e
