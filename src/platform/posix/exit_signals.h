#pragma once
// How signals end kvl. SIGPIPE is ignored for the whole run (a write to a
// closed pipe is lost and the run goes on), and so is SIGXFSZ (a write
// past the file-size limit fails as on a full disk); SIGCHLD is set back
// to its default, so that the interpreter's end is seen. SIGINT, SIGTERM, SIGHUP and
// every other signal whose default action ends a process (SIGQUIT, SIGUSR1,
// SIGALRM, ...; not the faults such as SIGSEGV) end the program after the
// terminal's input settings, attributes, scroll region and cursor have
// been put back, and then by the signal itself, so that the caller's wait
// status tells what happened. While the interpreter runs, they are passed
// on to its process group, kvl ending only once the interpreter has (keys
// typed at the terminal reach that group itself). A signal ignored when
// kvl started stays ignored (nohup).

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string>

namespace kvl {

void install_exit_signals(const std::string& terminal_reset);

// Whether kvl was started with one of those signals ignored; kvl leaves
// such a signal ignored.
bool ignored_from_start(int signal_number);

// While the terminal's input settings are changed (echo off for the key
// prompt, the cursor query), a signal that ends the program puts `settings`
// back first, and a stop (Ctrl-Z) puts them back until kvl goes on with
// `changed_to`. nullptr: nothing to put back.
void restore_input_settings_on_exit(int descriptor, const termios* settings,
                                    const termios* changed_to = nullptr);

// How many times kvl was stopped (SIGTSTP: the terminal put back first)
// and went on since it started: the terminal's cursor, colours and modes
// may have changed meanwhile, and what it shows.
unsigned long times_continued();

// Stops kvl's whole process group by `stop_signal` (SIGTSTP: the terminal
// put back first, as on Ctrl-Z), as the terminal would have had the
// interpreter been in that group. Whether kvl was stopped and has gone on:
// not where the signal is ignored, or where the group is orphaned (no shell
// to make it go on), which discards it.
bool stop_own_job(int stop_signal);

// Ends the program as the signal would have: terminal put back, default
// action restored, the signal raised again.
[[noreturn]] void end_by_signal(int signal_number);

// The signals passed on to a child's process group (SIGINT, SIGTERM,
// SIGHUP, ...): held back from construction (none may slip in between the
// spawn and knowing the child), passed on to the group of the child, its
// leader, from pass_to() to stop(), and back to ending kvl after
// destruction.
class SignalsPassedOn {
 public:
  SignalsPassedOn();
  ~SignalsPassedOn();
  SignalsPassedOn(const SignalsPassedOn&) = delete;
  SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

  void pass_to(pid_t child);
  // Call once the child has ended and before it is reaped, so that no
  // signal can go to a process that took its number. The first signal
  // passed on, or 0; the signals stay held back until destruction.
  int stop();

 private:
  sigset_t held_;
  sigset_t previous_mask_;
};

}  // namespace kvl
