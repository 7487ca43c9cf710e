#pragma once
// What the transmitter dialogues see of the program: the transmitter record, the
// serial line its port is on, the operator's console, the few system settings
// they obey, the Synergetics access word and the GPS clock of the status read.
// The program builds one; each transmitter model sees only this.
#include <cstdint>
#include <optional>
#include <string>

#include "base/message_text.hpp"
#include "base/system_config.hpp"
#include "console/console.hpp"
#include "devices/com_driver.hpp"
#include "devices/line_helpers.hpp"
#include "goes/goes_config.hpp"

namespace morb {

class GpsClockLink;

struct TransmitterLink {
  GoesConfig& goes;
  SerialLine& serial;  // the serial driver, its clock and the operator's ESC
  Console& console;    // screen, trace and listing channels, PC clock setting
  // Read, never written: the message delay and the GOES and GPS enabled words
  // of CFSYS.CFG, as read at start-up (so a reference, not a copy).
  const SystemConfig& system;
  const std::string& access_word;  // the Synergetics set-up access word
  GpsClockLink* const& gps_clock;  // the GPS reading of the status read, once plugged in
  // PC clock minus transmitter clock in seconds as this run's last status read
  // found it (after any setting of the PC clock from it); empty before one.
  std::optional<int32_t>& transmitter_clock_seen;
  // The station's transmission log, where each transmitter clock setting is
  // written; empty: nowhere.
  std::string transmission_log;
  // The one message being loaded: the Sutron builds its load command here from
  // start_message to end_message (the steps of one load, never shared with others).
  MessageText load;

  ComDriver& com() const { return serial.com; }
  Clock& clock() const { return serial.clock; }
  ScreenBuffer& screen() const { return console.screen; }
  int16_t port() const { return goes.port; }
};

}  // namespace morb
