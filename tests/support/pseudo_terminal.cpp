/*
 * Opens the master side of a pseudo-terminal, forks children onto its slave side, and passes keys
 * in and output back through the master. The slave is known by its name alone, which start and
 * input_waiting open afresh when they need it.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace kvl {

// O_NOCTTY keeps the terminal from becoming the test process's own. The slave can be opened only
// after grantpt and unlockpt.
PseudoTerminal::PseudoTerminal(int rows, int columns) : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
  if (!master_.valid() || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) {
    throw std::system_error(errno, std::generic_category(), "posix_openpt");
  }
  // Copied into a string, since ptsname may reuse its buffer.
  slave_name_ = ::ptsname(master_.get());
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_.get(), TIOCSWINSZ, &size);
}

pid_t PseudoTerminal::start(const std::function<int()>& in_child) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid > 0) return pid;
  ::close(master_.release());
  ::setsid();
  int slave = ::open(slave_name_.c_str(), O_RDWR);  // becomes the controlling terminal
  if (slave < 0) ::_exit(126);
  for (int standard = 0; standard < 3; ++standard) ::dup2(slave, standard);
  // A slave that was itself opened as 0, 1 or 2 is already a standard descriptor and must stay
  // open.
  if (slave > 2) ::close(slave);
  ::_exit(in_child());
}

void PseudoTerminal::type(std::string_view keys) const {
  while (!keys.empty()) {
    // A write may take only part of the keys; the loop sends the rest.
    ssize_t n = ::write(master_.get(), keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child has gone: nobody reads the keys
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PseudoTerminal::input_waiting() const {
  // Asked of the slave side: the master side's count is of the output.
  Descriptor slave(::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  int count = 0;
  if (!slave.valid() || ::ioctl(slave.get(), FIONREAD, &count) != 0) return -1;
  return count;
}

std::string PseudoTerminal::received(std::size_t size, std::chrono::milliseconds timeout) const {
  std::string text;
  while (text.size() < size) {
    pollfd waiting{master_.get(), POLLIN, 0};
    // The timeout starts anew for each piece, so the whole call can last longer than `timeout`.
    // When it runs out, the text gathered so far is returned.
    int ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t got = ::read(master_.get(), buffer, std::min(sizeof buffer, size - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO: every descriptor of the slave side is closed
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace kvl
