// NMEA 0183 receivers (kinds 1, 2 and 7): GPRMC, GPGGA and GPZDA once a second.
#include <cstdio>
#include <string>

#include "receiver_model.hpp"

namespace gps_sim {

namespace {

std::string with_checksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
  return "$" + body + tail;
}

// ddmm.mmm,N / dddmm.mmm,E
std::string position(double lat, double lon) {
  const Dms a = split_degrees(lat, 3), o = split_degrees(lon, 3);
  char b[64];
  std::snprintf(b, sizeof b, "%02d%02d.%03d,%c,%03d%02d.%03d,%c", a.degrees, a.minutes, a.fraction,
                lat < 0 ? 'S' : 'N', o.degrees, o.minutes, o.fraction, lon < 0 ? 'W' : 'E');
  return b;
}

class NmeaReceiver : public Receiver {
 public:
  explicit NmeaReceiver(const Setup& s) : s_(s) {}

  void tick(Output& out) override {
    if (s_.silent) return;
    const UtcParts t = utc_parts(receiver_now_s(s_));
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", t.hour, t.minute, t.second);
    const std::string pos = position(s_.latitude, s_.longitude);
    std::string burst;
    size_t at = 0;
    while (at <= s_.sentences.size()) {
      const size_t comma = std::min(s_.sentences.find(',', at), s_.sentences.size());
      const std::string kind = s_.sentences.substr(at, comma - at);
      at = comma + 1;
      char b[160];
      if (kind == "RMC") {
        std::snprintf(b, sizeof b, "GPRMC,%s,%c,%s,000.0,000.0,%02d%02d%02d,,", hms, s_.no_fix ? 'V' : 'A',
                      pos.c_str(), t.day, t.month, t.year % 100);
      } else if (kind == "GGA") {
        std::snprintf(b, sizeof b, "GPGGA,%s,%s,%d,%02d,0.9,12.0,M,46.9,M,,", hms, pos.c_str(), s_.no_fix ? 0 : 1,
                      s_.no_fix ? 0 : 8);
      } else if (kind == "ZDA") {
        std::snprintf(b, sizeof b, "GPZDA,%02d%02d%02d,%02d,%02d,%04d,00,00", t.hour, t.minute, t.second, t.day,
                      t.month, t.year);
      } else {
        continue;
      }
      if (s_.garbage) burst += "\x01\xff#noise,,\r\n$GPGSV,garbled*\r\n";
      burst += with_checksum(b);
    }
    out.send(burst);
  }

  void received(std::string_view, Output&) override {}  // an NMEA receiver takes no commands

 private:
  Setup s_;
};

}  // namespace

std::unique_ptr<Receiver> make_nmea_receiver(const Setup& s) { return std::make_unique<NmeaReceiver>(s); }

}  // namespace gps_sim
