#pragma once
// Ctrl-C and Ctrl-Break pressed while the program runs, seen without
// taking over the system's handling of them: the BIOS keeps a flag for
// Ctrl-Break, and its keyboard ring keeps the word of each key typed, also
// after DOS has read it (the interpreter's DOS reads a Ctrl-C itself under
// BREAK ON, and its COMMAND.COM then ends normally).

namespace kvl::dos {

// At start: the keyboard ring's place noted, the BIOS's Ctrl-Break flag
// kept and cleared.
void watch_break_keys();

// Whether Ctrl-C or Ctrl-Break was pressed since the last call (or since
// the start), whether DOS has acted on it or not. One still waiting to be
// read is taken out of the type-ahead, every other key kept in order, so
// that it does not reach the next program: it was meant for this run.
bool take_break_keys();

// At exit: the BIOS's flag put back as found; a Ctrl-Break pressed
// meanwhile was this run's and is not left for DOS. A key pressed after the
// listing is the system's again: the program ignores it, and DOS acts on it
// as for any program.
void end_break_watch();

}  // namespace kvl::dos
