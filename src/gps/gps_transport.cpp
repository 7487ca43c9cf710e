/*
 * Picks one of three ways to reach the receiver and carries out opening, line reading and closing
 * for it. The transports hold no data of their own: port settings and the open flag live in the
 * link's config, so one shared object of each serves every link. On a serial port, open has to
 * come before reading, and close undoes it; the card and the empty transport need neither.
 */
#include "gps/gps_transport.hpp"

#include <cstdlib>

#include "devices/com_driver.hpp"
#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "devices/line_timing.hpp"
#include "gps/gps_link.hpp"
#include "gps/receiver_card.hpp"

namespace morb {

namespace {

constexpr int16_t kCardKind = 1;
constexpr int16_t kFirstSerialKind = 2;
constexpr int kReadsUntilDollar = 50;

class NoTransport : public GpsTransport {
 public:
  void open(GpsLink&, Status&) const override {}
  void close(GpsLink&) const override {}
  // The default result carries kLineTimeout, so having no receiver looks like one that does not
  // answer.
  TransportLine read_line(GpsLink&, std::span<char>) const override { return {}; }
  std::string device_error(const GpsLink&) const override { return {}; }
};

class CardTransport : public NoTransport {
 public:
  TransportLine read_line(GpsLink& link, std::span<char> line) const override {
    LineTiming timing;
    const LineResult count = card_read_line(link, line, &timing);
    // The count may be negative, so its magnitude is taken; test count for no answer or ESC before
    // using received as a length.
    return {count, size_t(std::abs(int(count))), timing};
  }
  std::string device_error(const GpsLink& link) const override {
    return link.io.error(uint16_t(link.config.gps_card_base));
  }
};

class SerialTransport : public GpsTransport {
 public:
  void open(GpsLink& link, Status& status) const override {
    GpsConfig& g = link.config;
    // An open port keeps its line settings, so changed ones take effect only after a close.
    if (g.gps_port_open) {
      status = Status::kOk;
      return;
    }
    ComDriver& com = link.serial.com;
    if (g.gps_port == 1 && g.gps_board_channel >= 1) com.com_select_board_channel(g.gps_board_channel);
    status = com.com_set_line(g.gps_port, g.gps_rate, g.gps_parity, g.gps_stop_bits, g.gps_data_bits);
    com.com_open(g.gps_port);
    com.com_set_dtr(g.gps_port, 1);
    // Set before the status test because close returns at once while the flag is false, which
    // would leave a refused port open.
    g.gps_port_open = true;
    if (!ok(status)) close(link);
  }
  void close(GpsLink& link) const override {
    GpsConfig& g = link.config;
    if (!g.gps_port_open) return;
    link.serial.com.com_close(g.gps_port, 0);
    g.gps_port_open = false;
  }
  // Lines that do not start with "$" are read over, up to 50 of them. The
  // timing given is that of the line read after the longest quiet, where a burst
  // of the receiver may have begun.
  TransportLine read_line(GpsLink& link, std::span<char> line) const override {
    LineResult count = kLineTimeout;
    // The quiet starts at -1 so that even a first line with 0 us before it is taken; on equal
    // quiets the earlier line stays.
    LineTiming after_quiet{0, -1};
    for (int r = 0; r < kReadsUntilDollar; ++r) {
      count = line_read(link.serial, link.config.gps_port, line);
      if (count > kLineTimeout && link.serial.last_line.quiet_before_us > after_quiet.quiet_before_us)
        after_quiet = link.serial.last_line;
      // Timeout and ESC end the loop at once; after 50 lines without "$" the last one is returned
      // as it is.
      if (count <= kLineTimeout || line[0] == '$') break;
    }
    // A full buffer holds one character less than its capacity.
    return {count, count == int16_t(line.size()) ? line.size() - 1 : size_t(std::abs(int(count))), after_quiet};
  }
  std::string device_error(const GpsLink& link) const override {
    return link.serial.com.com_error(link.config.gps_port);
  }
};

}  // namespace

int64_t gps_char_us(const GpsConfig& g) {
  // Parity goes in as yes or no, since odd and even both add one bit; 8 data bits, no parity and 1
  // stop bit at 4800 make 10 bits, about 2083 us.
  return line_time_us(g.gps_rate, g.gps_data_bits, g.gps_parity != LineSettings::kNone, g.gps_stop_bits, 1);
}

const GpsTransport& transport_of(int16_t kind) {
  static const NoTransport none;
  static const CardTransport card;
  static const SerialTransport serial;
  // Kind 8 gives serial, 1 the card, 0 and negative kinds none.
  if (kind >= kFirstSerialKind) return serial;
  if (kind == kCardKind) return card;
  return none;
}

}  // namespace morb
