#pragma once
// The simulated GPS receivers: one model per protocol family behind one
// interface; main.cpp holds the pseudo-terminal loop and the options.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gps_sim {

// What the receiver is told to be, from the command line.
struct Setup {
  int kind = 2;                // receiver kind of the program's CFGPS.CFG
  int64_t clock_offset_s = 0;  // the receiver clock runs this far ahead of the host
  double latitude = 48.1173;   // degrees, south negative
  double longitude = -11.5167; // degrees, west negative
  std::string sentences = "RMC,GGA,ZDA";  // NMEA kinds: sent each second, in this order
  bool silent = false;         // never says anything
  bool garbage = false;        // noise between sentences / before replies
  bool no_fix = false;         // tracking nothing: no usable fix
  int dte = 1;                 // kind 3: the DTE setting (above 0 date and time, below 0 time only)
};

// The receiver's clock: host UTC plus the offset.
int64_t receiver_now_s(const Setup& s);

struct UtcParts {
  int year, month, day, hour, minute, second;  // month 1-12
};
UtcParts utc_parts(int64_t seconds);

// Degrees as whole degrees, whole minutes and the minutes' fraction in units of
// 10^-decimals, of the absolute value.
struct Dms {
  int degrees, minutes, fraction;
};
Dms split_degrees(double value, int decimals);

class Output {
 public:
  virtual ~Output() = default;
  // Queues bytes for the line, delay_ms after what is queued before them.
  virtual void send(std::string_view bytes, int delay_ms = 0) = 0;
};

class Receiver {
 public:
  virtual ~Receiver() = default;
  // Once a second, at the start of the receiver's second, while the line is up.
  virtual void tick(Output&) {}
  // Bytes from the program.
  virtual void received(std::string_view bytes, Output& out) = 0;
};

std::unique_ptr<Receiver> make_nmea_receiver(const Setup& s);
std::unique_ptr<Receiver> make_query_receiver(const Setup& s);  // kinds 3, 4, 6, 8

}  // namespace gps_sim
