#pragma once
// The Sutron model behind the transmitter interface (prompt-driven commands
// through sutron_exchange).
#include "goes/transmitter.hpp"

namespace morb {

class SutronTransmitter : public Transmitter {
 public:
  int16_t model() const override;
  bool begin_initialise(TransmitterLink& link) override;
  Status setup(TransmitterLink& link) override;
  // The "?" command: position 31 of its answer tells whether the transmitter is enabled.
  ReadyCheck check_ready(TransmitterLink& link) override;
  bool mode_ready(char) const override { return true; }
  Status read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) override;
  // The load command "L1" (BATHY and TESAC) or "L2" (MET) is built in the link's
  // load buffer and goes out as one command at the end. It is confirmed when the
  // error code after the returning prompt has no illegal-command bit and the free
  // room of "?" then shows the whole text taken.
  Status start_message(TransmitterLink& link, int16_t message_number) override;
  Status put_item(TransmitterLink& link, std::string_view item, bool last) override;
  LoadOutcome end_message(TransmitterLink& link, int16_t message_number, int16_t length) override;
  size_t loaded_length(std::string_view text) const override;
  std::optional<std::string_view> error_text(int16_t code) const override;
};

}  // namespace morb
