#pragma once
// The transmitter link of the program: what the transmitter dialogues see of Morb.
#include "goes/transmitter_link.hpp"

namespace morb {

struct Morb;

// A link on m's transmitter record, serial line, console, system settings,
// access word and GPS clock, with a load buffer of its own.
TransmitterLink transmitter_link(Morb& m);

}  // namespace morb
