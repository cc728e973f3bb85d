#pragma once
// Every place that raises a failure, with its fixed code position: the
// "0000:XXXX" of the last-resort message. Each place has its own value, so
// that a message tells where it came from; the numbers never change.
//
// Only a failure raised while the trap is spent is ever shown, and the
// spent trap only closes the run's files: the positions marked "shown" are
// the ones a user can meet. The others reach the armed trap, which does
// not look at them.

#include <cstdint>

namespace kvl {

enum class RaisePosition : std::uint16_t {
  // The path check.
  PathCheckNoSuchDrive = 0x0010,
  PathCheckMalformed = 0x0011,
  PathCheckNoCurrentDirectory = 0x0012,  // no longer raised: the full path carries the directory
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
  ListNameUnreadable = 0x0122,  // one name, without wildcards, that can't be looked up
  // A host's path walk: an error other than "no such entry" on the way.
  SearchWalkError = 0x0122,
  // The listing capture: the interpreter exited, but Ctrl-C or Ctrl-\ was
  // typed while it ran, or what it started was still running.
  ListingInterpreterInterrupted = 0x0140,
  ListingInterpreterLeftRunning = 0x0141,
  // A host's start of the command interpreter: the process that watches the
  // interpreter's group for the terminal's interrupts can't be started.
  SpawnGroupWatcher = 0x0142,

  // 0xF000 and up: the unit tests' fake System (tests/support/fake_system).
  FakeRead = 0xF001,
  FakeWrite = 0xF002,     // shown
  FakeDiskFull = 0xF003,  // shown
  FakeClose = 0xF004,     // shown
  FakeRunProgram = 0xF005,
  FakeOpenForReading = 0xF006,
  FakeReadNotFound = 0xF007,
  FakeOpenForWriting = 0xF008,
  FakeDelete = 0xF009,
  FakeDeleteNotFound = 0xF00A,
  FakeFindEntries = 0xF00B,
  FakeLockDirectory = 0xF00C,
};

}  // namespace kvl
