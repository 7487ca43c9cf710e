#include "goes/synergetics_transmitter.hpp"

#include "program/morb.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/synergetics_message.hpp"
#include "goes/synergetics_power_on.hpp"
#include "goes/synergetics_setup.hpp"
#include "goes/synergetics_status.hpp"

namespace morb {

int16_t SynergeticsTransmitter::model() const { return kModelSynergetics; }

bool SynergeticsTransmitter::begin_initialise(Morb& m, int16_t& status) {
  synergetics_power_on(m, status);
  return status == 0;
}

void SynergeticsTransmitter::setup(Morb& m, int16_t& status) { synergetics_setup(m, status); }

bool SynergeticsTransmitter::check_ready(Morb& m, char& mode, int16_t& status) {
  goes_open_port(m);
  synergetics_mode(m, mode, status);
  m.com.com_close(m.goes.port, 0);
  // The window guard's abort comes back as the mode query's status; the listing
  // reports it like any other failed query.
  return true;
}

bool SynergeticsTransmitter::mode_ready(char mode) const { return mode == synergetics::kRunMode; }

void SynergeticsTransmitter::read_status(Morb& m, BufferRoom& room, int16_t& clock_difference,
                                         int16_t& status) {
  synergetics_read_status(m, room, clock_difference, status);
}

void SynergeticsTransmitter::start_message(Morb& m, int16_t message_number, int16_t& status) {
  synergetics_select_buffer(m, message_number, status);
  if (status != 0) return;
  const bool holds_data = message_number == 1 ? m.goes.met_buffer_space != kMetUsableSize
                                              : m.goes.bathy_buffer_space != kBathyUsableSize;
  int16_t write_status = 0;
  if (holds_data) m.com.com_write_char(m.goes.port, ' ', write_status);
}

void SynergeticsTransmitter::put_item(Morb& m, std::string_view item, bool last, int16_t&) {
  synergetics_put_item(m, item, last);
}

void SynergeticsTransmitter::end_message(Morb& m, int16_t& status) { synergetics_end_message(m, status); }

}  // namespace morb
