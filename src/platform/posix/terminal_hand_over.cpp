/*
 * Moves the terminal's foreground from kvl's process group to another and back. The constructor
 * keeps the terminal only if kvl holds its foreground; otherwise nothing is handed over. handed_
 * records that the foreground was given away, so taking it back a second time, as the destructor
 * may, does nothing.
 */
#include "platform/posix/terminal_hand_over.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace kvl {

namespace {

// tcsetpgrp from a background group is refused with SIGTTOU, which would
// stop kvl, unless SIGTTOU is blocked.
bool set_foreground(int terminal, pid_t group) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTTOU);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &only, &previous);
  const bool set = ::tcsetpgrp(terminal, group) == 0;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return set;
}

bool foreground_is_own(int terminal) {
  return ::tcgetsid(terminal) == ::getsid(0) && ::tcgetpgrp(terminal) == ::getpgrp();
}

}  // namespace

TerminalHandOver::TerminalHandOver() {
  Descriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (terminal.valid() && foreground_is_own(terminal.get())) terminal_ = std::move(terminal);
}

TerminalHandOver::~TerminalHandOver() { take_back(); }

bool TerminalHandOver::own_foreground() const {
  return terminal_.valid() && foreground_is_own(terminal_.get());
}

void TerminalHandOver::give_to(pid_t group) {
  if (own_foreground()) handed_ = set_foreground(terminal_.get(), group);
}

void TerminalHandOver::take_back() {
  if (!handed_) return;
  handed_ = false;
  // Signal 0's target is the whole group, and it goes out only once the foreground is back, since
  // a process resumed earlier could be stopped again.
  if (set_foreground(terminal_.get(), ::getpgrp())) ::kill(0, SIGCONT);
}

}  // namespace kvl
