#pragma once
// Signals: Ctrl-C and Ctrl-\ never end the program; SIGTERM and SIGHUP end it in
// order, from the next wait, so the terminal is restored and ports are closed.
//
// While a TerminationHold lives (a report's load, from its first byte to the
// stamp of its record), the waits let a termination wait too: the transmitter
// exchange and the file writes have their own time-outs, so the hold always
// ends, and the program ends right after it. A wait for the operator has no
// time-out: it ends the program even while a hold lives.

namespace morb {

void install_signal_guards();
bool termination_requested();
int termination_signal();
// Throws ProgramExit (status 128 + signal) when a termination was requested and
// no hold lives.
void check_termination();
// The same, held or not: for waits that only the operator ends.
void check_termination_unheld();

// What the signal handler does, for the program's own reasons to end in order
// (and for tests); 0 forgets a request.
void request_termination(int sig);

// A termination asked for while one lives waits until the last one ends; the
// owner then calls check_termination() to end the program.
class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};
bool termination_held();

}  // namespace morb
