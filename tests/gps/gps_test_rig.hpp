#pragma once
// A Morb with a GPS receiver on port 0 (an in-memory port in virtual time), the
// sentences a receiver sends built from a receiver clock, and a scripted query
// peer for the receivers that answer commands.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/io_ports.hpp"
#include "gps/gps_reading.hpp"
#include "program/gps_of_morb.hpp"
#include "support/fakes.hpp"
#include "support/memory_port.hpp"
#include "support/receiver_replay.hpp"

namespace morb::test {

// 2026-12-31 00:00:00 UTC.
constexpr int64_t kDayStartS = 1798675200LL;
constexpr int64_t kSecondUs = 1000000;

// "$" + body + "*" + checksum.
inline std::string nmea(std::string_view body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum & 0xFF);
  return "$" + std::string(body) + tail;
}

struct UtcParts {
  int year, month, day, hour, minute, second;
};
inline UtcParts parts_of(int64_t s) {
  const int64_t days = s / 86400;
  int64_t rem = s % 86400;
  // Civil date from days (Howard Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  const int y = int(yoe + era * 400 + (m <= 2));
  return {y, m, d, int(rem / 3600), int(rem / 60 % 60), int(rem % 60)};
}

inline std::string rmc(int64_t s, char state = 'A') {
  const UtcParts p = parts_of(s);
  char b[100];
  std::snprintf(b, sizeof b, "GPRMC,%02d%02d%02d.00,%c,4807.038,N,01131.000,W,000.0,000.0,%02d%02d%02d,,", p.hour,
                p.minute, p.second, state, p.day, p.month, p.year % 100);
  return nmea(b);
}
inline std::string gga(int64_t s, int quality = 1) {
  const UtcParts p = parts_of(s);
  char b[100];
  std::snprintf(b, sizeof b, "GPGGA,%02d%02d%02d.00,4807.038,N,01131.000,W,%d,08,0.9,545.4,M,46.9,M,,", p.hour,
                p.minute, p.second, quality);
  return nmea(b);
}
inline std::string zda(int64_t s) {
  const UtcParts p = parts_of(s);
  char b[100];
  std::snprintf(b, sizeof b, "GPZDA,%02d%02d%02d,%02d,%02d,%04d,00,00", p.hour, p.minute, p.second, p.day, p.month,
                p.year);
  return nmea(b);
}

// A card on the bus whose bytes arrive at virtual times.
class MemoryCard : public BusCard {
 public:
  explicit MemoryCard(FakeClock& clock) : clock_(clock) {}
  void send_at(int64_t at_us, std::string_view bytes, int64_t gap_us = 0) {
    for (char c : bytes) {
      bytes_.push_back({at_us, static_cast<uint8_t>(c)});
      at_us += gap_us;
    }
  }
  std::string name() const override { return "memory card"; }
  bool open(std::string&) override {
    ++opens;
    return true;
  }
  void close() override {}
  bool read_register(int offset, uint8_t& value) override {
    const bool due = !bytes_.empty() && bytes_.front().at <= clock_.monotonic_us();
    if (offset == 1) {
      value = due ? kCardByteWaiting : 0;
    } else {
      value = due ? bytes_.front().ch : 0;
      if (due) taken_ = {bytes_.front().at, 0};
      if (due) bytes_.pop_front();
    }
    return true;
  }
  // Each byte when it was due.
  CardByteTime last_taken() const override { return taken_; }
  // Waits (in virtual time) until the next byte is due.
  void wait_for_data(Clock& clock, int64_t timeout_us) override {
    const int64_t now = clock.monotonic_us();
    const int64_t next = bytes_.empty() ? now + timeout_us : bytes_.front().at;
    clock.sleep_us(std::clamp<int64_t>(next - now, 1, timeout_us));
  }
  size_t left() const { return bytes_.size(); }
  int opens = 0;

 private:
  struct Timed {
    int64_t at;
    uint8_t ch;
  };
  FakeClock& clock_;
  std::deque<Timed> bytes_;
  CardByteTime taken_;
};

constexpr int16_t kSampleCardBase = 0x280;

// A receiver of the kind on port 0 at 4800 bit/s 8N1, the card at 0x280.
inline void sample_gps_link(GpsConfig& g, int16_t kind, std::string name) {
  g.gps_kind = kind;
  g.gps_port = 0;
  g.gps_rate = 4800;
  g.gps_parity = 4;
  g.gps_stop_bits = 1;
  g.gps_data_bits = 8;
  g.gps_card_base = kSampleCardBase;
  name.resize(kGpsNameLength, ' ');
  g.gps_name = name;
}

struct GpsRig {
  explicit GpsRig(int16_t kind = 2, std::string name = "Demo GPS RMC   ZDA", Settings settings = {})
      : rig(std::move(settings)) {
    sample_gps_link(morb().gps, kind, name);
    morb().system.word(10) = 1;   // gps_enabled
    morb().system.word(6) = 500;  // message_delay_ms
    morb().com.plug(0x3F8, port);
    morb().io.plug(kSampleCardBase, card);
  }
  Morb& morb() { return rig.morb; }
  // What a reading sees of morb(), its transport chosen from the kind as it is now.
  GpsLink link() { return gps_link_of(rig.morb); }
  FakeClock& clock() { return rig.clock; }
  // The PC clock in whole seconds.
  int64_t pc_s() { return rig.clock.utc_us() / kSecondUs; }
  // Sentences at monotonic time at_us, for receiver time receiver_s, one per line.
  void send(int64_t at_us, const std::vector<std::string>& sentences, int64_t gap_us = 2000) {
    std::string burst;
    for (const auto& s : sentences) burst += s + "\r\n";
    port->send_at(at_us, burst, gap_us);
  }
  // A receiver sending its sentences once a second from now for seconds seconds,
  // its clock lag_s behind the PC clock; make builds one second's sentences.
  template <class Make>
  void feed(int seconds, int64_t lag_s, Make make, int64_t first_delay_us = 100000) {
    const int64_t now = clock().monotonic_us();
    const int64_t receiver = pc_s() - lag_s;
    for (int k = 0; k < seconds; ++k) send(now + first_delay_us + k * kSecondUs, make(receiver + k));
  }
  void press_esc_at(int64_t at_us) { rig.keyboard.press(27, false, at_us); }
  // The whole reading as the transmitter code does it.
  int16_t read(int16_t mode, int16_t status = 0) {
    status = value_of(gps_open(morb(), status_of(status)));
    status = value_of(gps_set_clock(morb(), mode, status_of(status)));
    gps_close(morb());
    return status;
  }
  std::string row(int r) { return rig.screen.row_text(r); }

  Rig rig;
  std::shared_ptr<MemoryPort> port = MemoryPort::attach(rig.clock);
  std::shared_ptr<MemoryCard> card = std::make_shared<MemoryCard>(rig.clock);
};

// One quiet reading of a receiver log's sentences (CR LF after each), replayed at
// about 19200 bit/s with the PC clock at pc_start: set_to the clock it sets (0:
// not set, kGpsNotSet), and the work position it leaves.
struct LogReading {
  int16_t kind;
  const char* name;
  int64_t pc_start;
  int64_t set_to;
  double lat, lon;
};
inline void expect_log_reading(GpsRig& r, const LogReading& c, const std::string& sentences,
                               const std::string& legend) {
  r.clock().set_utc(c.pc_start * kSecondUs);
  r.clock().set_count = 0;
  // As the receiver sent them: a burst a second, 100 ms after the port opened.
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < sentences.size(); at = end + 2) {
    end = std::min(sentences.find("\r\n", at), sentences.size());
    lines.push_back(sentences.substr(at, end - at));
  }
  const int64_t start = r.clock().monotonic_us() + 100000;
  const std::vector<Burst> bursts = bursts_of(lines, 0, kSecondUs, 0);
  for (size_t n = 0; n < bursts.size(); ++n) r.port->send_at(start + int64_t(n) * kSecondUs, bursts[n].bytes, 500);
  EXPECT_EQ(r.read(kGpsQuiet, 9), c.set_to != 0 ? 0 : value_of(kGpsNotSet)) << legend;
  EXPECT_EQ(r.morb().gps_state.fix > 0, c.set_to != 0) << legend;
  if (c.set_to != 0) {
    EXPECT_EQ(r.morb().clock_record.work_seconds, c.set_to) << legend;
    EXPECT_EQ(r.pc_s(), c.set_to) << legend;
  } else {
    EXPECT_EQ(r.clock().set_count, 0) << legend;
  }
  EXPECT_NEAR(r.morb().position.latitude, c.lat, 1e-4) << legend;
  EXPECT_NEAR(r.morb().position.longitude, c.lon, 1e-4) << legend;
}

// Seconds of a time of day on 2026-12-31, the fake clock's day.
inline int64_t on_test_day(int h, int mi, int s) { return kDayStartS + h * 3600 + mi * 60 + s; }

// A receiver that answers commands: when the bytes written since the last answer
// end with a rule's trigger, its reply follows after delay_us. The first rule
// that matches wins; a rule with times 0 answers every time.
struct QueryPeer {
  struct Rule {
    std::string trigger;
    std::vector<std::string> replies;  // one per time asked; the last repeats
    int64_t delay_us = 20000;
    int64_t gap_us = 1000;
    size_t asked = 0;
  };
  void attach(MemoryPort& port) {
    port.on_write = [this](MemoryPort& p, uint8_t ch) {
      heard += char(ch);
      for (Rule& r : rules) {
        if (heard.size() >= r.trigger.size() &&
            heard.compare(heard.size() - r.trigger.size(), r.trigger.size(), r.trigger) == 0) {
          commands.push_back(heard);
          heard.clear();
          if (r.replies.empty()) return;
          const std::string& reply = r.replies[std::min(r.asked, r.replies.size() - 1)];
          ++r.asked;
          p.send_after(r.delay_us, reply, r.gap_us);
          return;
        }
      }
    };
  }
  std::vector<Rule> rules;
  std::string heard;
  std::vector<std::string> commands;
};

}  // namespace morb::test
