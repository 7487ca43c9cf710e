#include "goes/synergetics_transmitter.hpp"

#include "goes/transmitter_link.hpp"
#include "goes/goes_error_text.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/synergetics_message.hpp"
#include "goes/synergetics_power_on.hpp"
#include "goes/synergetics_setup.hpp"
#include "goes/synergetics_status.hpp"

namespace morb {

int16_t SynergeticsTransmitter::model() const { return kModelSynergetics; }

bool SynergeticsTransmitter::begin_initialise(TransmitterLink& link) {
  return ok(synergetics_power_on(link));
}

Status SynergeticsTransmitter::setup(TransmitterLink& link) { return synergetics_setup(link); }

ReadyCheck SynergeticsTransmitter::check_ready(TransmitterLink& link) {
  goes_open_port(link);
  const ModeAnswer answer = synergetics_mode(link);
  link.com().com_close(link.goes.port, 0);
  // The window guard's abort comes back as the mode query's status; the listing
  // reports it like any other failed query.
  return {answer.status, answer.mode, false};
}

bool SynergeticsTransmitter::mode_ready(char mode) const { return mode == synergetics::kRunMode; }

Status SynergeticsTransmitter::read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) {
  return synergetics_read_status(link, room, clock_difference);
}

Status SynergeticsTransmitter::start_message(TransmitterLink& link, int16_t message_number) {
  if (const Status selected = synergetics_select_buffer(link, message_number); !ok(selected)) return selected;
  if (slot_holds_data(link.goes, message_number)) link.com().com_write_char(link.goes.port, ' ');
  return Status::kOk;
}

Status SynergeticsTransmitter::put_item(TransmitterLink& link, std::string_view item, bool last) {
  synergetics_put_item(link, item, last);
  return Status::kOk;
}

LoadOutcome SynergeticsTransmitter::end_message(TransmitterLink& link, int16_t message_number, int16_t length) {
  return synergetics_end_message(link, message_number, length);
}

size_t SynergeticsTransmitter::loaded_length(std::string_view text) const { return text.size(); }

std::optional<std::string_view> SynergeticsTransmitter::error_text(int16_t code) const {
  return synergetics_error_text(code);
}

}  // namespace morb
