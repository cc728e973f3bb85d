#pragma once
// Who holds a directory's lock, as the kernel's lock table (/proc/locks)
// tells it, and whether that is a process this one runs under: a run
// started from inside a run of the same directory, by any way and with any
// environment, would wait for ever for a lock held until it ends itself.

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace kvl {

// One held lock of the table ("1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0
// EOF"): its holder and the file, the device as major and minor numbers.
// Nothing for a waiting request ("1: -> FLOCK ..."), a holder the table
// can't name, or a line of another form. Every number is range-checked.
struct LockTableEntry {
  pid_t holder = 0;
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long long inode = 0;
};
std::optional<LockTableEntry> parse_lock_table_line(std::string_view line);

// Whether process `pid` has the file `identity` open. The lock table names
// a file system's own device, which a stat of a file on it can give
// differently (a btrfs subvolume): there the holder is confirmed so.
bool has_open(pid_t pid, const struct stat& identity);

// Whether a process this one runs under (its parent, or theirs, up to the
// first process) holds a lock on the directory `identity`. False where the
// table or the processes' parents can't be read: the run then waits.
bool locked_by_an_ancestor(const struct stat& identity);

}  // namespace kvl
