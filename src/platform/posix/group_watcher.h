#pragma once
// A process of kvl's own that leads the interpreter's process group while
// the interpreter runs, so that kvl learns of Ctrl-C and Ctrl-\ typed at the
// terminal without reading it: the terminal sends SIGINT and SIGQUIT to its
// foreground group, the interpreter's, and the watcher, a member, notes
// them whatever the interpreter does with its own (a trap, an exit 0).

#include <sys/types.h>

#include "platform/posix/descriptor.h"

namespace kvl {

class GroupWatcher {
 public:
  // Starts the watcher in a new process group of its own. Call with the
  // ending signals held back: the watcher holds them too until it has its
  // own handlers, so none that comes early is lost. Raises when it can't.
  GroupWatcher();
  // Ends it and waits for it, when end() has not.
  ~GroupWatcher();
  GroupWatcher(const GroupWatcher&) = delete;
  GroupWatcher& operator=(const GroupWatcher&) = delete;

  // The process group the interpreter joins. Its number stays this group's
  // until the watcher is waited for.
  pid_t group() const { return pid_; }
  // Ends the watcher and waits for it: whether an interrupt reached the
  // group (SIGINT, SIGQUIT) or another signal ended the watcher.
  bool end();

 private:
  pid_t pid_ = -1;
  Descriptor going_on_;  // the watcher runs until this pipe's end closes
};

}  // namespace kvl
