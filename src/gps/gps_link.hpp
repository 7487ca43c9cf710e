#pragma once
// What one GPS reading works with, and the fix a receiver gives back.
//
// A receiver kind sees only its GpsLink: the GPS configuration, the serial line
// and the bus card it may be connected by, the operator's console (screen, ESC,
// clock, PC clock setting), the clock record and position it fills for the rest
// of the program, and the little the reading keeps from one reading to the next.
#include <cstdint>
#include <string>
#include <vector>

#include "base/clock_convert.hpp"
#include "base/position.hpp"
#include "devices/line_helpers.hpp"
#include "devices/status.hpp"
#include "gps/gps_config.hpp"

namespace morb {

// When the program was built (configured), seconds since 1970 UTC.
extern const int64_t kGpsBuildUtcS;

class IoPorts;
class GpsTransport;
class GpsReceiver;
class GpsdSource;
struct Console;

// Modes of a reading.
constexpr int16_t kGpsInteractive = 0;  // echo each sentence, wait for a key after a failure
constexpr int16_t kGpsQuiet = 1;        // no echo, no key wait, no "PC clock SET"

// Statuses of a reading besides Status::kOk and Status::kFailed (a query
// receiver's reply that did not fit). A wanted NMEA sentence that failed to
// parse gives its length (above 0).
constexpr Status kGpsNoAnswer = status_of(kLineTimeout);  // the receiver did not answer
constexpr Status kGpsEscape = status_of(kLineEscape);     // the operator pressed ESC
// The reading ended without setting the clock, with no failure of its own (no
// usable fix, no wanted sentence, near midnight, not plausible, refused by the
// system, a kind that reads nothing); the screen or the trace says why.
constexpr Status kGpsNotSet = status_of(-3);
// No answer or ESC: the reading failed outright.
constexpr bool gps_failed(Status s) { return value_of(s) <= kLineTimeout; }

// One attempt's reading of the receiver, as a receiver kind gives it back. It
// starts as what the reading had before the attempt (a receiver changes only
// what its protocol reads).
struct GpsFix {
  BrokenDownTime time;        // what the PC clock is set from; year 0: a time of day only
  int32_t seconds = 0;        // the receiver time of the attempt, in seconds
  BrokenDownTime calendar;    // the date a time of day goes on: the attempt's PC clock
                              // reading, or the receiver's date and time (ZDA)
  int32_t receiver_time = 0;  // the last receiver time read whole, judged by the plausibility rule
  int16_t quality = 0;        // above 0: a usable fix
  int16_t satellites = 0;
  PositionWork position;
  bool time_read = true;  // false: the receiver's time was not read whole in this attempt
  // Why this attempt's time can not be used, when the receiver knows better than
  // the reading (a wanted sentence missing or unreadable, two times that
  // disagree): lines for the operator. The reading then ends without a setting.
  std::vector<std::string> trouble;
  std::string sentences_used;  // NMEA: the sentences the time, date and fix came from
  // A time known finer than the second (NMEA epochs, gpsd): the receiver's time,
  // its output delay allowed for, at the monotonic moment anchor_mono_us. The PC
  // clock is set to it plus the time passed since. 0: whole seconds (time).
  int64_t anchor_utc_us = 0;
  int64_t anchor_mono_us = 0;
  // For the line each setting writes: where the time came from ("GPS:GNRMC+GNZDA",
  // "gpsd:PPS") and the line time allowed for between the receiver's second and
  // the moment its first byte was read.
  std::string source;
  int64_t line_us = 0;
  int64_t offset_us = 0;  // the receiver delay anchor_utc_us holds (none for a pulse)
  // Given to the next attempt: why the reading refused the last attempt's time,
  // the reason that stands until a later epoch gives one of its own.
  std::vector<std::string> refused;
};

// What the GPS reading keeps from one reading to the next.
struct GpsState {
  int16_t fix = 0;            // the last reading's fix quality; above 0: usable
  int16_t satellites = 0;     // from the last GGA sentence
  int32_t last_time = 0;      // seconds of the last receiver time read whole; never cleared
  int16_t echo_row = 2;       // screen row of the next echoed sentence, 2 to 6 and round
  float dte_value = 0.0f;     // kind 3: the receiver's DTE setting, asked while 0
  bool clock_set = false;     // the last reading set the PC clock
  // A step ahead that the last quiet reading refused as beyond its bound (the
  // receiver time less the PC clock), kept for a transmitter clock to confirm.
  bool step_refused = false;
  int64_t refused_step_s = 0;
};

// What bounds one reading: how long it reads, the earliest date it may set and
// how far a quiet reading may step the clock on the receiver's word alone.
struct GpsReadingLimits {
  // A receiver never sets a date before the program was built (its configure time).
  int64_t earliest_utc_s = kGpsBuildUtcS;
  int32_t quiet_reading_s = 60;         // the status read of a report run: nobody may be watching
  int32_t interactive_reading_s = 180;  // the session: ESC ends it sooner
  // A quiet reading steps the clock ahead by at most this much; the session asks
  // the operator beyond it.
  int64_t step_bound_s = 86400;
};

struct GpsLink {
  GpsConfig& config;       // gps_port_open is kept here
  const GpsTransport& transport;  // card, serial port or gpsd, chosen once
  const GpsReceiver& receiver;    // the kind's protocol, or gpsd's reports
  SerialLine& serial;      // the serial port's driver, time-outs and ESC
  IoPorts& io;             // the receiver card on the bus
  Console& console;        // screen, keyboard, clock, message delay, PC clock setting
  ClockRecord& clock_record;  // the PC clock reading and the value the clock is set from
  PositionWork& position;     // the work position, shared with the reports
  GpsState& state;
  GpsdSource* gpsd = nullptr;  // the gpsd connection when gpsd is the source
  GpsReadingLimits limits = {};
  // Monotonic time at which the reading under way gives up (set by gps_read_fix).
  int64_t ends_us = 0;
  bool notes_shown = false;  // lines of the reading stand on rows 11 to 13
  // Where each clock setting is logged besides the trace (the station's
  // transmission log); empty: the trace only.
  std::string transmission_log;
  int32_t offset_ms = 0;  // the receiver's output delay ([gps] offset_ms)
  int64_t card_last_at_us = 0;  // kind 1: when the byte read last came (the reading's start at first)
};

}  // namespace morb
