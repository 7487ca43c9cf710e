#pragma once
// The program ends from deep inside a dialogue (a missing configuration file, the
// operator's choice in the error dialog): unwinding to main restores the terminal
// and closes the ports on the way.

namespace morb {

struct ProgramExit {
  int status;
};

}  // namespace morb
