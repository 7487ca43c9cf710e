#pragma once
// The Synergetics model behind the transmitter interface: a mode-driven line
// dialogue (mode query, commands in set-up mode, message text in run mode).
#include "goes/transmitter.hpp"

namespace morb {

class SynergeticsTransmitter : public Transmitter {
 public:
  int16_t model() const override;
  // The power-on reset and entry into set-up mode.
  bool begin_initialise(TransmitterLink& link) override;
  Status setup(TransmitterLink& link) override;
  // The mode query: status as it gives it, mode its letter.
  ReadyCheck check_ready(TransmitterLink& link) override;
  // Only run mode goes on to the status read.
  bool mode_ready(char mode) const override;
  Status read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) override;
  // The buffer selection, then one blank when the slot's buffer already holds data.
  Status start_message(TransmitterLink& link, int16_t message_number) override;
  Status put_item(TransmitterLink& link, std::string_view item, bool last) override;
  LoadOutcome end_message(TransmitterLink& link, int16_t message_number, int16_t length) override;
  size_t loaded_length(std::string_view text) const override;
  std::optional<std::string_view> error_text(int16_t code) const override;
};

}  // namespace morb
