#pragma once
// Reading time and position from the GPS receiver and setting the PC clock from
// it. The transmitter code holds the receiver's port for one reading:
//
//   gps_open(link, status); gps_set_clock(link, kGpsInteractive, status); gps_close(link);
//
// status after gps_set_clock: 0 the PC clock was set; kGpsEscape (-1000) the
// operator pressed ESC; kGpsNoAnswer (-999) the receiver did not answer; above 0
// the length of a wanted NMEA sentence that failed to parse; -1 a query
// receiver's reply that did not fit; kGpsNotSet (-3) the reading ended without
// setting the clock for another reason (kinds 0 and 5 and those outside 0-8
// included, unless gps_open left a failure).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/line_helpers.hpp"
#include "gps/gps_link.hpp"

namespace morb {

// Opens the receiver's serial port when its kind needs one (kinds 2 and above).
// status is written only when the port is opened here or was already open: 0, or
// -1 when the line setting was refused (the port is then closed again).
void gps_open(GpsLink& link, Status& status);
// Closes the serial port when gps_open holds it.
void gps_close(GpsLink& link);
// Shows a line read on the next of the echo rows (2 to 6 and round again), cut
// or blank-filled to the row, the cursor left where it was.
void gps_echo(GpsLink& link, std::string_view text);
// The whole GPS reading with its screen messages. A reading that did not set the
// clock says why on the screen (rows 11 to 13): interactively until a key,
// quietly for the message delay, also in the transmitter trace and among the
// lines the run leaves after its screen.
void gps_set_clock(GpsLink& link, int16_t mode, Status& status);
// Reads the receiver until a usable, plausible time is had (and sets the PC clock
// from it), the reading fails or its time is up: GpsReadingLimits gives the
// reading 60 s quietly and 180 s interactively; ESC ends it at once. A time within
// 300 s behind the PC clock or ahead of it is taken; one further behind never,
// unless it is whole GPS week-number periods back and within the rule once
// corrected (the next epoch is tried); a date before the program's build is
// never set; a step ahead beyond GpsReadingLimits::step_bound_s is refused
// quietly and asked of the operator interactively (those two end the reading at
// once: the receiver will not improve). Returns the lines for the operator: why
// the clock was not set, or what was noteworthy in its setting.
std::vector<std::string> gps_read_fix(GpsLink& link, int16_t mode, Status& status);

// A transmitter clock transmitter_ahead_s ahead of the PC clock confirms the step
// ahead the last quiet reading refused when the two agree within 2 s: the PC
// clock is then stepped by the receiver's step. True when set.
bool gps_take_confirmed_step(GpsLink& link, int64_t transmitter_ahead_s);

}  // namespace morb
