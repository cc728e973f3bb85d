// Starting a program: argv, environment and signal dispositions the child
// gets, and the failures of a program that can't be started.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/failure.h"
#include "platform/posix/posix_system.h"
#include "support/scratch_directory.h"

namespace kvl {
namespace {

class ChildProcess : public ScratchDirectory {
 protected:
  FailureKind failure_of(const std::string& program) {
    try {
      system.run_program(program, {program});
    } catch (const Failure& failure) {
      return failure.kind();
    }
    ADD_FAILURE() << program << " started";
    return FailureKind::ReadPastEnd;
  }
  PosixSystem system;
};

TEST_F(ChildProcess, RunsTheProgramWithItsArgumentsAndTheEnvironment) {
  ASSERT_EQ(::setenv("KVL_PLATFORM_TEST", "from the parent", 1), 0);
  system.run_program(
      "/bin/sh", {"sh", "-c", "printf '%s|%s|%s' \"$0\" \"$1\" \"$KVL_PLATFORM_TEST\" > out", "DIR",
                  "C:\\A B >DIRS.LST"});
  EXPECT_EQ(content("out"), "DIR|C:\\A B >DIRS.LST|from the parent");
  ::unsetenv("KVL_PLATFORM_TEST");
  system.run_program("/bin/true", {"true"});
}

// The parent may ignore SIGINT (a background job) and SIGPIPE (the whole
// run); the child gets them all back at their defaults, unblocked, and the
// parent keeps its own.
TEST_F(ChildProcess, TheChildGetsDefaultSignalsAndTheParentItsOwnBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved_pipe {};
  struct sigaction saved_interrupt {};
  ::sigaction(SIGPIPE, &ignore, &saved_pipe);
  ::sigaction(SIGINT, &ignore, &saved_interrupt);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigset_t saved_mask;
  ::sigprocmask(SIG_BLOCK, &blocked, &saved_mask);

  system.run_program("/bin/sh", {"sh", "-c", "grep -E '^Sig(Ign|Blk)' /proc/self/status > out"});

  ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  struct sigaction now {};
  ::sigaction(SIGINT, &saved_interrupt, &now);
  ::sigaction(SIGPIPE, &saved_pipe, nullptr);
  EXPECT_EQ(now.sa_handler, SIG_IGN);  // the disposition the parent had before

  std::string status = content("out");
  EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
  std::size_t at = status.find("SigIgn:\t");
  ASSERT_NE(at, std::string::npos) << status;
  unsigned long long ignored = std::stoull(status.substr(at + 8, 16), nullptr, 16);
  for (int signal_number : {SIGINT, SIGQUIT, SIGPIPE}) {
    EXPECT_EQ(ignored & (1ull << (signal_number - 1)), 0u)
        << "signal " << signal_number << " ignored";
  }
}

// The child is in a process group of its own, not kvl's (so that a signal
// can reach everything it starts), led by kvl's watcher; it ended by a
// signal, or by exiting with status 0 or another.
TEST_F(ChildProcess, AGroupOfItsOwnAndHowItEnded) {
  EXPECT_EQ(system.run_program("/bin/sh", {"sh", "-c",
                                           "cut -d' ' -f5 /proc/$$/stat >group; "
                                           "cut -d' ' -f4 /proc/$$/stat >parent; echo $$ >pid"}),
            ProgramEnd::Exited);
  const long group = std::stol(content("group"));
  EXPECT_NE(group, static_cast<long>(::getpgrp()));
  EXPECT_NE(group, std::stol(content("pid")));
  EXPECT_NE(group, static_cast<long>(::getpid()));
  EXPECT_EQ(std::stol(content("parent")), static_cast<long>(::getpid()));
  EXPECT_EQ(system.run_program("/bin/sh", {"sh", "-c", "exit 3"}), ProgramEnd::ExitedWithError);
  EXPECT_EQ(system.run_program("/bin/sh", {"sh", "-c", "kill -KILL $$"}),
            ProgramEnd::EndedBySignal);
}

// Whether process `pid` has ended (gone, or a zombie not yet reaped by
// whoever inherited it), within two seconds.
bool ends_soon(pid_t pid) {
  for (int tries = 0; tries < 200; ++tries) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && line.compare(name_end, 3, ") Z") == 0) return true;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  return false;
}

// An interpreter that exits while something it started runs on: that is
// ended at once, and the end tells, however the interpreter ended, so that
// nothing of a run goes on writing after it. What an interpreter started
// and waited for is no such case.
TEST_F(ChildProcess, WhatTheInterpreterLeftRunningIsEndedAndTold) {
  const struct {
    const char* script;
    ProgramEnd end;
  } cases[] = {
      {"sleep 30 & echo $! >pid; exit 0", ProgramEnd::LeftRunning},
      {"(trap '' HUP TERM; sleep 30) & echo $! >pid; exit 3", ProgramEnd::LeftRunning},
      {"sleep 30 & echo $! >pid; kill -KILL $$", ProgramEnd::EndedBySignal},
      {"sleep 0.01 & echo $! >pid; wait", ProgramEnd::Exited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(system.run_program("/bin/sh", {"sh", "-c", c.script}), c.end);
    const std::string pid = content("pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(ends_soon(static_cast<pid_t>(std::stol(pid))));
  }
}

// SIGINT or SIGQUIT sent to the interpreter's group, as the terminal sends
// Ctrl-C and Ctrl-\ to its foreground group, is seen however the
// interpreter takes it; one the interpreter sends only itself is not a key.
TEST_F(ChildProcess, AnInterruptToTheGroupIsSeenWhateverTheInterpreterDoes) {
  const struct {
    const char* script;
    ProgramEnd end;
  } cases[] = {
      {"trap 'exit 130' INT; kill -INT 0; sleep 5", ProgramEnd::Interrupted},
      {"trap 'exit 0' INT; kill -INT 0; sleep 5", ProgramEnd::Interrupted},
      {"trap '' QUIT; kill -QUIT 0; exit 0", ProgramEnd::Interrupted},
      {"kill -INT 0; sleep 5", ProgramEnd::EndedBySignal},
      {"trap 'exit 0' INT; kill -INT $$; sleep 5", ProgramEnd::Exited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(system.run_program("/bin/sh", {"sh", "-c", c.script}), c.end);
  }
}

TEST_F(ChildProcess, OpenFilesAreNotPassedOn) {
  std::unique_ptr<File> listing = system.open_for_writing("DIRS.LST");
  std::unique_ptr<File> list = system.open_for_reading("DIRS.LST");
  system.run_program("/bin/sh", {"sh", "-c", "ls -l /proc/$$/fd > fds"});
  std::string descriptors = content("fds");
  EXPECT_NE(descriptors.find("fds"), std::string::npos)
      << descriptors;  // the listing itself is there
  EXPECT_EQ(descriptors.find("DIRS.LST"), std::string::npos) << descriptors;
}

TEST_F(ChildProcess, AProgramThatCannotStartRaises) {
  file("plain", "#!/bin/sh\n");
  ::chmod(path("plain").c_str(), 0644);
  directory("dir");
  EXPECT_EQ(failure_of(path("missing")), FailureKind::FileNotFound);
  EXPECT_EQ(failure_of(path("plain")), FailureKind::PermissionDenied);
  EXPECT_EQ(failure_of(path("dir")), FailureKind::PermissionDenied);
  // Used as given: a bare name is not looked up on PATH.
  EXPECT_EQ(failure_of("true"), FailureKind::FileNotFound);
}

}  // namespace
}  // namespace kvl
