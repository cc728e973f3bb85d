#pragma once
// What the program changes in the machine and puts back: its INT 23h and
// INT 24h handlers and Ctrl-Break checking (off while it runs). Handed to
// the child around EXEC, and put back for good at exit.

namespace kvl::dos {

// At start: the vectors and the Ctrl-Break state kept, the program's
// handlers put in, checking off; restore_machine is called at exit.
void take_machine();
// Around EXEC: the system's own handling for the child, then the
// program's again.
void hand_machine_to_child();
void take_machine_back();

}  // namespace kvl::dos
