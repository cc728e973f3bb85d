#pragma once
// Every place that raises a failure, with its fixed code position: the
// "0000:XXXX" of the last-resort message. Each place has its own value, so
// that a message tells where it came from; the numbers never change, and a
// value no longer raised is kept as retired, never given to a new place.
//
// Only a failure raised while the trap is spent is ever shown, and the
// spent trap only closes the run's files: the positions marked "shown" are
// the ones a user can meet. The others reach the armed trap, which does
// not look at them.
//
// A new place: a value no other place uses, as a line in the enum (next to
// its group) and a case in is_registered() at the end. Two places with one
// value do not compile ("duplicate case value"), nor does a place left out
// of is_registered() (-Wswitch, an error with -Werror). Values from 0xF000
// up are the unit tests' fake System's (tests/support/fake_system.h).

#include <cstdint>

namespace kvl {

enum class RaisePosition : std::uint16_t {
  // The path check.
  PathCheckNoSuchDrive = 0x0010,
  PathCheckMalformed = 0x0011,
  PathCheckNothingFound = 0x0013,
  // The listing capture.
  ListingCommandTooLong = 0x0020,
  // No memory, or an exception that is no failure, while the interpreter
  // was started.
  ListingCaptureOther = 0x0021,
  ListingInterpreterKilled = 0x0022,
  // The type passes' entry reader.
  EntryReadPastEnd = 0x0030,
  // The spent trap itself: no memory, or an exception that is no failure,
  // while a file is closed. Shown.
  SpentTrapOther = 0x0040,
  // The armed trap: no memory, or an exception that is no failure, in the
  // run's steps.
  RunOther = 0x0041,
  // kvlcmd: no memory, or an exception that is no failure (its message
  // shows the text only).
  KvlcmdOther = 0x0050,
  // kvlcmd's own trap around opening its redirection (and emptying it).
  KvlcmdRedirection = 0x0051,

  // A host's files, named the DOS way.
  FileRead = 0x0101,
  FileWrite = 0x0102,  // shown: the list file's pending lines at the end step
  FileClose = 0x0103,  // shown
  ReadDirectoryMissing = 0x0104,
  ReadNotFound = 0x0105,
  ReadOpenError = 0x0106,
  ReadIsDirectory = 0x0107,
  WriteDirectoryMissing = 0x0108,
  WriteOpenError = 0x0109,
  DeleteDirectoryMissing = 0x010A,
  DeleteNotFound = 0x010B,
  DeleteError = 0x010C,
  ReadIsDevice = 0x010D,
  DeleteIsDirectory = 0x010E,
  // A host's start of the command interpreter.
  SpawnAttributes = 0x0110,
  SpawnNoMemory = 0x0111,
  SpawnNotFound = 0x0112,
  SpawnFailed = 0x0113,
  // A host's lock on the current directory: it can't be opened, or the run
  // that started this one's interpreter holds it.
  LockOpenError = 0x0114,
  LockHeldByOuterRun = 0x0115,
  // DOS: the memory given back before the interpreter can't be claimed back.
  SpawnMemoryBack = 0x0116,
  // A host's entry search: a directory listed that can't be read.
  ListDirectoryUnreadable = 0x0120,
  ListDirectoryReadError = 0x0121,
  // A host's path walk: an error other than "no such entry" on the way.
  SearchWalkError = 0x0122,
  // A host's entry search: one name, without wildcards, that can't be
  // looked up.
  ListNameUnreadable = 0x0123,
  // A host's run files ("DIRS.LST", "DIRS.KVL"): a symbolic link (on
  // Windows, a reparse point) or anything else than a regular file where
  // one is read, written, emptied or deleted; emptying it once opened.
  ReadIsLink = 0x0130,
  WriteIsLink = 0x0131,
  WriteNotRegular = 0x0132,
  WriteEmptyError = 0x0133,
  DeleteIsLink = 0x0134,
  // The listing capture: the interpreter exited, but Ctrl-C or Ctrl-\ was
  // typed while it ran, or what it started was still running.
  ListingInterpreterInterrupted = 0x0140,
  ListingInterpreterLeftRunning = 0x0141,
  // A host's start of the command interpreter: the process that watches the
  // interpreter's group for the terminal's interrupts can't be started.
  SpawnGroupWatcher = 0x0142,
  // The listing capture: a DIRS.LST still there after the earlier
  // listing's delete (hidden, system, one the delete skipped), the
  // interpreter's status other than 0, its drive left full.
  ListingLeftOver = 0x0150,
  ListingInterpreterFailed = 0x0151,
  ListingDriveFull = 0x0152,
  // A host's free space of the current directory's drive can't be asked.
  DriveSpaceError = 0x0153,

  // DOS: an interpreter tail whose CR would not fit in the child's PSP.
  SpawnTailTooLong = 0x0200,

  // No memory, or an exception that is no failure, while the list file's
  // last lines are written and it is closed.
  ListFileClosing = 0x0230,

  // Retired: no longer raised, kept so that no new place takes the value.
  // The full path carries the directory.
  RetiredPathCheckNoCurrentDirectory = 0x0012,
};

// Compiled with every user of this header, for its two compile-time checks
// (see the top); it has no other use.
constexpr bool is_registered(RaisePosition position) {
  switch (position) {
    case RaisePosition::PathCheckNoSuchDrive:
    case RaisePosition::PathCheckMalformed:
    case RaisePosition::PathCheckNothingFound:
    case RaisePosition::ListingCommandTooLong:
    case RaisePosition::ListingCaptureOther:
    case RaisePosition::ListingInterpreterKilled:
    case RaisePosition::EntryReadPastEnd:
    case RaisePosition::SpentTrapOther:
    case RaisePosition::RunOther:
    case RaisePosition::KvlcmdOther:
    case RaisePosition::KvlcmdRedirection:
    case RaisePosition::FileRead:
    case RaisePosition::FileWrite:
    case RaisePosition::FileClose:
    case RaisePosition::ReadDirectoryMissing:
    case RaisePosition::ReadNotFound:
    case RaisePosition::ReadOpenError:
    case RaisePosition::ReadIsDirectory:
    case RaisePosition::WriteDirectoryMissing:
    case RaisePosition::WriteOpenError:
    case RaisePosition::DeleteDirectoryMissing:
    case RaisePosition::DeleteNotFound:
    case RaisePosition::DeleteError:
    case RaisePosition::ReadIsDevice:
    case RaisePosition::DeleteIsDirectory:
    case RaisePosition::SpawnAttributes:
    case RaisePosition::SpawnNoMemory:
    case RaisePosition::SpawnNotFound:
    case RaisePosition::SpawnFailed:
    case RaisePosition::LockOpenError:
    case RaisePosition::LockHeldByOuterRun:
    case RaisePosition::SpawnMemoryBack:
    case RaisePosition::ListDirectoryUnreadable:
    case RaisePosition::ListDirectoryReadError:
    case RaisePosition::SearchWalkError:
    case RaisePosition::ListNameUnreadable:
    case RaisePosition::ReadIsLink:
    case RaisePosition::WriteIsLink:
    case RaisePosition::WriteNotRegular:
    case RaisePosition::WriteEmptyError:
    case RaisePosition::DeleteIsLink:
    case RaisePosition::ListingInterpreterInterrupted:
    case RaisePosition::ListingInterpreterLeftRunning:
    case RaisePosition::SpawnGroupWatcher:
    case RaisePosition::ListingLeftOver:
    case RaisePosition::ListingInterpreterFailed:
    case RaisePosition::ListingDriveFull:
    case RaisePosition::DriveSpaceError:
    case RaisePosition::SpawnTailTooLong:
    case RaisePosition::ListFileClosing:
    case RaisePosition::RetiredPathCheckNoCurrentDirectory: return true;
  }
  return false;
}

}  // namespace kvl
