#pragma once
// The Sutron model behind the transmitter interface (prompt-driven commands
// through sutron_exchange), and the stand-in for model codes the program does not
// support, which talks to nothing.
#include "goes/transmitter.hpp"

namespace morb {

class SutronTransmitter : public Transmitter {
 public:
  int16_t model() const override;
  bool begin_initialise(Morb& m, int16_t& status) override;
  void setup(Morb& m, int16_t& status) override;
  // The "?" command: position 31 of its answer tells whether the transmitter is enabled.
  bool check_ready(Morb& m, char& mode, int16_t& status) override;
  bool mode_ready(char) const override { return true; }
  void read_status(Morb& m, BufferRoom& room, int16_t& clock_difference, int16_t& status) override;
  // The load command "L1" (BATHY and TESAC) or "L2" (MET) is built in MessageText
  // and goes out as one command at the end.
  void start_message(Morb& m, int16_t message_number, int16_t& status) override;
  void put_item(Morb& m, std::string_view item, bool last, int16_t& status) override;
  void end_message(Morb& m, int16_t& status) override;
};

// Any model code but 1 and 2: set-up succeeds at once without a word on the
// line, the readiness check and the status read fail. Loading is never reached
// (the readiness check refuses it) and is left as the Sutron's.
class NoTransmitter : public SutronTransmitter {
 public:
  int16_t model() const override { return 0; }
  bool begin_initialise(Morb&, int16_t&) override { return true; }
  void setup(Morb&, int16_t& status) override { status = 0; }
  bool check_ready(Morb&, char&, int16_t& status) override {
    status = -1;
    return true;
  }
  void read_status(Morb&, BufferRoom&, int16_t&, int16_t& status) override { status = -1; }
};

}  // namespace morb
