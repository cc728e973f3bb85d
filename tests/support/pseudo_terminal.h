#pragma once
// A pseudo-terminal for tests: the test holds the master side, a forked
// child makes the slave side its controlling terminal and its standard
// input, output and error.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/descriptor.h"

namespace kvl {

class PseudoTerminal {
 public:
  // Raises std::system_error when the host has no pseudo-terminal to give.
  PseudoTerminal(int rows = 25, int columns = 80);

  // Forks a child that takes the slave side and runs `in_child`, ending
  // with the status it returns (an exec in it never returns). The child of
  // a multithreaded test may only do what is safe after fork.
  pid_t start(const std::function<int()>& in_child);

  int master() const { return master_.get(); }
  // Types `keys` whole, unless the child has gone.
  void type(std::string_view keys) const;
  // What the terminal was sent, up to `size` bytes, waiting at most
  // `timeout` for each piece.
  std::string received(std::size_t size, std::chrono::milliseconds timeout) const;
  // How many typed bytes wait for the child to read them, as a reader of
  // the terminal sees them (with line input, whole lines only); -1 when it
  // cannot be told.
  int input_waiting() const;
  // Closes the master side, which hangs up a child still reading it.
  void hang_up() { master_.reset(); }

 private:
  Descriptor master_;
  std::string slave_name_;
};

}  // namespace kvl
