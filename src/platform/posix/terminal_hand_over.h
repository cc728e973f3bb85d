#pragma once
// The terminal's foreground, handed to the interpreter's process group while
// it runs, as a shell does for a job: keys, Ctrl-C and Ctrl-\ typed at the
// terminal then reach the interpreter and whatever it started, never kvl.

#include <sys/types.h>

#include "platform/posix/descriptor.h"

namespace kvl {

class TerminalHandOver {
 public:
  // Opens the controlling terminal when kvl's process group is its
  // foreground group; with none, or in the background, nothing is handed.
  TerminalHandOver();
  // Takes the terminal back.
  ~TerminalHandOver();
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;

  // The terminal whose foreground the child takes itself, before its exec
  // (so it never reads it from the background); -1 for none.
  int descriptor() const { return terminal_.get(); }
  // The child took the foreground itself.
  void taken_by_child() { handed_ = terminal_.valid(); }
  // Gives the foreground to `group` when kvl's group has it: where the
  // child could not take it itself, and after a stop once the shell's fg
  // gave it back to kvl.
  void give_to(pid_t group);
  // Whether kvl's group has the terminal's foreground (false without one).
  bool own_foreground() const;
  // kvl's group gets the foreground back, and any process of kvl's own job
  // (a pipe's reader) that touched the terminal meanwhile and was stopped
  // for it goes on.
  void take_back();

 private:
  Descriptor terminal_;
  bool handed_ = false;
};

}  // namespace kvl
