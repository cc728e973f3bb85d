#pragma once
// A process of kvl's own that leads the interpreter's process group while
// the interpreter runs, so that kvl learns of Ctrl-C and Ctrl-\ typed at the
// terminal without reading it: the terminal sends SIGINT and SIGQUIT to its
// foreground group, the interpreter's, and the watcher, a member, notes
// them whatever the interpreter does with its own (a trap, an exit 0).
// Should kvl itself be killed meanwhile, the watcher kills the group, so
// that nothing of it goes on writing the listing.

#include <sys/types.h>

#include "platform/posix/descriptor.h"

namespace kvl {

class GroupWatcher {
 public:
  // Starts the watcher in a new process group of its own. Call with the
  // ending signals held back. Raises when it can't.
  GroupWatcher();
  // Ends it and waits for it, when end() has not.
  ~GroupWatcher();
  GroupWatcher(const GroupWatcher&) = delete;
  GroupWatcher& operator=(const GroupWatcher&) = delete;

  // The process group the interpreter joins. Its number stays this group's
  // until the watcher is waited for.
  pid_t group() const { return pid_; }
  // Ends the watcher and waits for it: whether an interrupt reached the
  // group (SIGINT, SIGQUIT), or how the watcher ended can't be told.
  bool end();

 private:
  pid_t pid_ = -1;
  // The watcher runs until a byte comes through this pipe; its end closed
  // without one, kvl is gone. kvl keeps the reading end too, so that its
  // byte never meets a closed pipe.
  Descriptor reading_;
  Descriptor going_on_;
};

}  // namespace kvl
