#pragma once
// Reading time and position from the GPS receiver and setting the PC clock from
// it. The transmitter code holds the receiver's port for one reading:
//
//   gps_open(link, status); gps_set_clock(link, kGpsInteractive, status); gps_close(link);
//
// status after gps_set_clock: kGpsEscape (-1000) the operator pressed ESC;
// kGpsNoAnswer (-999) the receiver did not answer; 0 the reading went through
// (the clock was set when, in addition, the fix was usable and the receiver time
// plausible); above 0 the length of a wanted NMEA sentence that failed to parse;
// -1 a query receiver's reply that did not fit; unchanged for kinds that read
// nothing (0, 5 and the kinds outside 0-8).
#include <cstdint>
#include <string_view>

#include "gps/gps_link.hpp"
#include "gps/nmea.hpp"

namespace morb {

// Opens the receiver's serial port when its kind needs one (kinds 2 and above).
// status is written only when the port is opened here or was already open: 0, or
// -1 when the line setting was refused (the port is then closed again).
void gps_open(GpsLink& link, Status& status);
// Closes the serial port when gps_open holds it.
void gps_close(GpsLink& link);
// The whole GPS reading with its screen messages.
void gps_set_clock(GpsLink& link, int16_t mode, Status& status);
// Reads the receiver until a usable, plausible time is had (and sets the PC clock
// from it) or the reading fails.
void gps_read_fix(GpsLink& link, int16_t mode, Status& status);
// Reads up to 10 sentences until one whose characters 2-6 equal id ("GPRMC",
// "GPGGA", "GPZDA"). count: its length (also of a line cut short by a time-out),
// 0 when none of the 10 matched, -999 / -1000 for no answer / ESC.
void gps_read_sentence(GpsLink& link, std::string_view id, GpsSentence& sentence, int16_t& count,
                       int16_t mode);

}  // namespace morb
