#pragma once
// Fuzz entry of the GPS reading: any bytes from the receiver, on the serial line
// or the bus card, into one quiet reading of the receiver kind chosen by the
// first byte. Shared by the libFuzzer target and the normal test that replays
// the seeds. Beyond "no fault": the reading ends, its status is one the reading
// may give (kGpsNotSet when it ended without setting the clock), the port is
// closed again, no usable fix leaves the position at 0,
// and the echo row stays on its rows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "gps/gps_reading.hpp"
#include "gps/receiver_nmea.hpp"
#include "program/gps_of_morb.hpp"
#include "sutron_fuzz_entry.hpp"

namespace morb::fuzz {

// The card's bytes, due at the scripted line's virtual times.
class ScriptedCard : public BusCard {
 public:
  ScriptedCard(ScriptedLine& clock_of, std::string_view bytes, int64_t gap_us)
      : line_(clock_of), bytes_(bytes), gap_us_(gap_us) {}
  std::string name() const override { return "scripted card"; }
  bool open(std::string&) override { return true; }
  void close() override {}
  bool read_register(int offset, uint8_t& value) override {
    const bool due = next_ < bytes_.size() && kStartUs + int64_t(next_) * gap_us_ <= line_.now_us;
    value = offset == 1 ? (due ? kCardByteWaiting : 0) : (due ? uint8_t(bytes_[next_++]) : 0);
    return true;
  }
  // Waits until the next byte is due.
  void wait_for_data(Clock& clock, int64_t timeout_us) override {
    const int64_t now = clock.monotonic_us();
    const int64_t next = next_ < bytes_.size() ? kStartUs + int64_t(next_) * gap_us_ : now + timeout_us;
    clock.sleep_us(std::clamp<int64_t>(next - now, 1, timeout_us));
  }
  static constexpr int64_t kStartUs = 100000;

 private:
  ScriptedLine& line_;
  std::string_view bytes_;
  size_t next_ = 0;
  int64_t gap_us_;
};

inline bool gps_reading_fuzz_one(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  static constexpr std::array<int16_t, 7> kKinds = {1, 2, 3, 4, 6, 7, 8};
  const int16_t kind = kKinds[data[0] % kKinds.size()];
  const bool rmc = data[0] & 0x08, zda = data[0] & 0x10;
  const int64_t gap_us = (data[0] & 0x80) ? 200 : 2000;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  auto line = std::make_shared<ScriptedLine>();
  line->queue(ScriptedCard::kStartUs, bytes, gap_us);
  ScriptedMorb bench(*line);
  Morb& m = bench.m;
  GpsConfig& g = m.gps;
  g.gps_kind = kind;
  g.gps_rate = 4800;
  g.gps_parity = 4;
  g.gps_stop_bits = 1;
  g.gps_data_bits = 8;
  g.gps_card_base = 0x280;
  g.gps_name = std::string("Fuzzed   ") + (rmc ? "RMC" : "GGA") + "   " + (zda ? "ZDA" : "   ") + "  ";
  m.com.plug(0x3F8, line);
  m.io.plug(0x280, std::make_shared<ScriptedCard>(*line, bytes, gap_us));

  int16_t status = 0;
  status = value_of(gps_open(m, status_of(status)));
  status = value_of(gps_set_clock(m, kGpsQuiet, status_of(status)));
  gps_close(m);
  if (m.com.com_is_open(0) || m.gps.gps_port_open) return false;
  if (m.gps_state.echo_row < 2 || m.gps_state.echo_row > 6) return false;
  if (m.gps_state.fix <= 0 && (m.position.latitude != 0.0f || m.position.longitude != 0.0f)) return false;
  const bool nmea = kind == 1 || kind == 2 || kind == 7;
  if (status == kLineTimeout || status == kLineEscape || status == 0 || status == value_of(kGpsNotSet))
    return true;
  // An NMEA receiver: the length of a wanted sentence that could not be read.
  if (nmea) return status > 0 && status < int16_t(kNmeaLineCapacity);
  // A query receiver: -1, or the count of the last reply line read.
  return status >= -600 && status <= 600;
}

}  // namespace morb::fuzz
