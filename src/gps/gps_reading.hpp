#pragma once
// Reading time and position from the GPS receiver and setting the PC clock from
// it. The transmitter code holds the receiver's port for one reading:
//
//   if (m.system.gps_enabled()) { gps_open(m, status); gps_set_clock(m, kGpsInteractive, status); gps_close(m); }
//
// status after gps_set_clock: kLineEscape (-1000) the operator pressed ESC;
// kLineTimeout (-999) the receiver did not answer; 0 the reading went through
// (the clock was set when, in addition, the fix was usable and the receiver time
// plausible); above 0 the length of a wanted NMEA sentence that failed to parse;
// -1 a query receiver's reply that did not fit; unchanged for kinds that read
// nothing (0, 5 and the kinds outside 0-8).
#include <cstdint>
#include <string_view>

#include "goes/gps_clock_link.hpp"
#include "gps/nmea.hpp"

namespace morb {

struct Morb;

// Modes of gps_set_clock and gps_read_fix.
constexpr int16_t kGpsInteractive = 0;  // echo each sentence, wait for a key after a failure
constexpr int16_t kGpsQuiet = 1;        // no echo, no key wait, no "PC clock SET"

// Opens the receiver's serial port when its kind needs one (kinds 2 and above).
// status is written only when the port is opened here or was already open: 0, or
// -1 when the line setting was refused (the port is then closed again).
void gps_open(Morb& m, int16_t& status);
// Closes the serial port when gps_open holds it.
void gps_close(Morb& m);
// The whole GPS reading with its screen messages.
void gps_set_clock(Morb& m, int16_t mode, int16_t& status);
// Reads the receiver until a usable, plausible time is had (and sets the PC clock
// from it) or the reading fails.
void gps_read_fix(Morb& m, int16_t mode, int16_t& status);
// Reads up to 10 sentences until one whose characters 2-6 equal id ("GPRMC",
// "GPGGA", "GPZDA"). count: its length (also of a line cut short by a time-out),
// 0 when none of the 10 matched, -999 / -1000 for no answer / ESC.
void gps_read_sentence(Morb& m, std::string_view id, GpsSentence& sentence, int16_t& count,
                       int16_t mode);

// The quiet GPS clock setting of the transmitter status read, on m's receiver.
class QuietGpsClock : public GpsClockLink {
 public:
  explicit QuietGpsClock(Morb& m) : m_(m) {}
  void set_clock_quietly() override;
  bool took_time() const override;

 private:
  Morb& m_;
};

}  // namespace morb
