#pragma once
// The two serial ports of the program (placeholder until the serial driver lands).

namespace morb {

class ComDriver {};

}  // namespace morb
