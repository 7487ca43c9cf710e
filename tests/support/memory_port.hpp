#pragma once
// An in-memory serial device for unit tests, in virtual time. Its far end is a
// script: bytes to deliver at given virtual times (FakeClock observers deliver
// them as time reaches them), and a hook that hears every byte the program
// writes, so a scripted peer can answer commands. Everything written is kept.
//
//   auto port = MemoryPort::attach(rig.clock);
//   rig.morb.com.plug(0x3F8, port);
//   port->on_write = [](MemoryPort& p, uint8_t ch) { if (ch == '\r') p.send_after(20000, "OK\r"); };
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/serial_device.hpp"
#include "support/fake_clock.hpp"

namespace morb::test {

class MemoryPort : public SerialDevice {
 public:
  // Makes a port that listens to clock; it stops listening when it is destroyed.
  static std::shared_ptr<MemoryPort> attach(FakeClock& clock, std::string name = "memory port");

  // --- Far end.
  // Delivers bytes, the first at monotonic time at_us, then one every gap_us;
  // each with line status bits (kLsrParity, ...) added to data ready.
  void send_at(int64_t at_us, std::string_view bytes, int64_t gap_us = 0, uint8_t errors = 0);
  // The same, the first byte delay_us from now (0: at once).
  void send_after(int64_t delay_us, std::string_view bytes, int64_t gap_us = 0,
                  uint8_t errors = 0);
  // Sets the modem status lines (kMsrCts | kMsrDsr | kMsrDcd ...).
  void set_lines(uint8_t lines);
  // The device disappears: the driver hears it is lost; further use fails.
  void unplug();
  size_t pending() const { return script_.size(); }
  // Forgets every byte still to be delivered (a far end that drops its output).
  void discard_pending() { script_.clear(); }

  // Each byte the program wrote, with the virtual time it was written and, on a
  // paced port, the times it took on the line.
  struct Written {
    int64_t at_us;
    uint8_t ch;
    int64_t left_us = 0;  // its start bit left (at_us unless paced)
    int64_t in_us = 0;    // its last stop bit was in at the far end (at_us unless paced)
  };
  std::vector<Written> written;
  std::string written_text() const;
  // Called after each byte the program wrote.
  std::function<void(MemoryPort&, uint8_t)> on_write;

  // --- What the program did to the device.
  bool is_open = false;
  int opens = 0;
  bool closed_keeping_lines = false;
  LineSettings line;                       // last accepted setting
  std::vector<LineSettings> line_history;  // every setting, in order
  uint8_t mcr = 0;                         // last modem control written
  std::vector<uint8_t> mcr_history;
  bool break_on = false;
  int breaks = 0;
  bool watching_modem = false;
  size_t dropped_while_closed = 0;  // far-end bytes that found the port closed

  // --- Misbehaviour.
  std::string open_error;        // non-empty: open fails with this text
  bool open_error_lasts = false;  // and opening again can not heal it
  bool refuse_line = false;      // set_line fails
  bool refuse_writes = false;    // write fails (line never takes the byte)
  int64_t write_time_us = 0;     // virtual time each written byte takes

  // --- A paced line. Each byte written leaves when the line is free: at once on
  // an idle line, else when the byte before it has left, one character time
  // (start, data, parity and stop bits at the rate of the last accepted line
  // setting) after that byte's start. The write itself returns at once, as into
  // a UART's transmit FIFO; left_us and in_us of written tell the line's times.
  bool paced = false;

  // --- SerialDevice.
  std::string name() const override { return name_; }
  bool open(ReceiveSink& sink, std::string& error) override;
  bool open_error_lasting() const override { return open_error_lasts; }
  void close(bool keep_lines) override;
  bool set_line(const LineSettings& l) override;
  void set_modem_control(uint8_t m) override;
  uint8_t modem_lines() override { return lines_; }
  uint8_t line_status() override;
  bool write(uint8_t ch) override;
  void set_break(bool on) override;
  void watch_modem(bool on) override { watching_modem = on; }
  bool virtual_time() const override { return true; }
  int64_t next_arrival_us() const override;

  MemoryPort(FakeClock& clock, std::string name) : clock_(clock), name_(std::move(name)) {}

 protected:
  // Has clock deliver port's script as time reaches it, while port lives.
  static void listen(FakeClock& clock, const std::shared_ptr<MemoryPort>& port);
  FakeClock& clock() { return clock_; }

 private:
  struct Arrival {
    int64_t at_us;
    uint8_t ch;
    uint8_t errors;
  };
  void deliver_due(int64_t now_us);

  FakeClock& clock_;
  std::string name_;
  std::deque<Arrival> script_;  // sorted by time
  ReceiveSink* sink_ = nullptr;
  uint8_t lines_ = 0;
  bool unplugged_ = false;
  bool delivering_ = false;
  int64_t line_free_us_ = 0;  // paced: when the last byte written has left
};

}  // namespace morb::test
