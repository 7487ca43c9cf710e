#pragma once
// Signals: Ctrl-C and Ctrl-\ never end the program; SIGTERM and SIGHUP end it in
// order, from the next wait, so the terminal is restored and ports are closed.

namespace morb {

void install_signal_guards();
bool termination_requested();
int termination_signal();
// Throws ProgramExit (status 128 + signal) when a termination was requested.
void check_termination();

}  // namespace morb
