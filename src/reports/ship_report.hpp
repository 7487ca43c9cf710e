#pragma once
// The MET run: the last SHIP report of MET.DAT loaded into the transmitter's MET
// slot, and its record stamped as sent once the transmitter took it.
#include <cstdint>

#include "reports/met_record.hpp"

namespace morb {

struct Morb;

// Reserved in the MET buffer for one report: "BBXX", a 7-character call sign, 20
// groups, the "00fff" group and "ICE", with one blank between items.
constexpr int16_t kMetMessageLength = 142;

// status (out): 0 after a load, or when the operator declined to send a stamped
// record again; otherwise the status of the file step or of the loader (1 the
// transmitter needs initialising, -2 no room in the MET buffer).
void send_met_report(Morb& m, int16_t& status);

// Loads the record's report as items: "BBXX", the call sign, slots 1-5, slot 21
// when slot 5 gives a wind speed of 99 units, slots 6-19, "ICE", slot 20.
// status (out): 0 when the loader accepted the message. The transmitter port is
// closed at the end whatever happened.
void load_met_message(Morb& m, const MetRecord& record, int16_t& status);

}  // namespace morb
