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
#include "gps/nmea.hpp"

namespace morb {

// Opens the receiver's serial port when its kind needs one (kinds 2 and above).
// status is written only when the port is opened here or was already open: 0, or
// -1 when the line setting was refused (the port is then closed again).
void gps_open(GpsLink& link, Status& status);
// Closes the serial port when gps_open holds it.
void gps_close(GpsLink& link);
// Shows a line read on the next of the echo rows (2 to 6 and round again), the
// cursor left where it was.
void gps_echo(GpsLink& link, std::string_view text);
// The whole GPS reading with its screen messages. A reading that did not set the
// clock says why: interactively on the screen (rows 11 to 13) until a key,
// quietly in the transmitter trace.
void gps_set_clock(GpsLink& link, int16_t mode, Status& status);
// Reads the receiver until a usable, plausible time is had (and sets the PC clock
// from it) or the reading fails. A time within 300 s of the PC clock is taken at
// once; one further ahead only when the next attempt's reading confirms it; one
// further behind never, unless it is whole GPS week-number periods back and
// within the rule once corrected. Returns the lines for the operator: why the
// clock was not set, or the correction made.
std::vector<std::string> gps_read_fix(GpsLink& link, int16_t mode, Status& status);
// The longest sentence NMEA 0183 allows, "$" to checksum (82 with CR LF).
constexpr size_t kNmeaMaxChars = 80;

// Reads up to 10 sentences until one of the type ("RMC", "GGA", "ZDA") from any
// talker: "$", two capital letters (not "P", which marks a maker's own
// sentences), then the type. A sentence longer than NMEA allows is refused whole
// (it counts as another sentence). Gives its length (also of a line cut short
// by a time-out), 0 when none of the 10 matched, -999 / -1000 for no answer /
// ESC. seen, when given, gets the names of the other sentences read
// ("GPGSV GPGSA"), each once.
LineResult gps_read_sentence(GpsLink& link, std::string_view type, GpsSentence& sentence, int16_t mode,
                             std::string* seen = nullptr);

}  // namespace morb
