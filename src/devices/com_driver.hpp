#pragma once
// The two serial ports of the program, port 0 and port 1, as the old
// interrupt-driven UART driver gave them: a 2000-entry receive ring buffer per
// port filled in the background (a reader thread on Linux), each character with
// its line status byte; transmission one byte per call.
//
// Which device sits behind a port is found from its I/O base address: a device
// plugged for that address (tests, simulators), else the settings' [ports] table
// (morb.toml: "0x3F8" = "/dev/ttyS0"), opened as a tty with termios.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "devices/clock.hpp"
#include "devices/serial_device.hpp"
#include "devices/settings.hpp"
#include "devices/status.hpp"

namespace morb {

namespace com {
constexpr int16_t kPortCount = 2;
constexpr int kBufferSize = 2000;
constexpr int16_t kDefaultBoardBase = 0x300;
constexpr int16_t kDefaultBase[kPortCount] = {0x3F8, 0x2F8};
constexpr int16_t kFailed = -1;  // status of a refused or impossible operation

// UART register offsets from the I/O base.
constexpr int16_t kRegData = 0;
constexpr int16_t kRegInterruptEnable = 1;
constexpr int16_t kRegInterruptId = 2;
constexpr int16_t kRegLineControl = 3;
constexpr int16_t kRegModemControl = 4;
constexpr int16_t kRegLineStatus = 5;
constexpr int16_t kRegModemStatus = 6;

// Interrupt enable values the driver writes.
constexpr uint8_t kIerOff = 0x00;
constexpr uint8_t kIerReceive = 0x05;        // data available + receiver line status
constexpr uint8_t kIerReceiveModem = 0x0D;   // the same + modem status
constexpr uint8_t kIirNonePending = 0x01;

// Break bit of the line control register.
constexpr uint8_t kLcrBreak = 0x40;

// Modem control written by com_open and by com_close with keep-lines.
constexpr uint8_t kMcrOpen = kMcrRts | kMcrOut2;
constexpr uint8_t kMcrKeepLines = kMcrDtr | kMcrRts;

// Short-wait units that com_send_break holds the break.
constexpr int32_t kBreakUnits = 100;
}  // namespace com

// One entry of the receive buffer as com_read_char gives it.
struct ComEntry {
  uint8_t ch = 0;
  int16_t status = com::kFailed;  // the line status byte that came with ch; -1: no entry
  int64_t at_us = 0;     // when it arrived (monotonic microseconds)
  int64_t quiet_us = 0;  // the line's quiet before it: since the entry read before it, or the opening
};

class ComDriver {
 public:
  // settings must outlive the driver (Morb owns both); its [ports] table is read
  // at each com_open, so a changed table takes effect at the next open.
  ComDriver(Clock& clock, const Settings& settings);
  ~ComDriver();
  ComDriver(const ComDriver&) = delete;
  ComDriver& operator=(const ComDriver&) = delete;

  // Puts a device behind an I/O base address in place of the settings' table
  // (an in-memory port in tests, a pseudo-terminal in integration tests). A null
  // device removes the plug. Takes effect at the next com_open of that address.
  void plug(uint16_t io_base, std::shared_ptr<SerialDevice> device);

  // --- Operations of the old driver. Ports are 0 and 1; other indices are ignored
  // (outputs as for a closed port).

  // Board base of a multi-port serial board (channels 8 addresses apart).
  void com_set_board_base(int16_t address);
  // Port 1's I/O base := board base + (n - 1) * 8.
  void com_select_board_channel(int16_t n);
  void com_set_base(int16_t port, int16_t address);
  // Rate from 110..19200 of the rate table, parity 0 even, 1 odd, 2 space, 3 mark,
  // 4 none, stop bits 1 or 2, data bits 5..8. kOk, or kFailed with nothing changed.
  Status com_set_line(int16_t port, int16_t rate, int16_t parity, int16_t stop_bits,
                      int16_t data_bits);
  // Takes the device and starts reception; DTR off, RTS and OUT2 on. When the
  // device can not be had, com_error() says why and the port acts as a closed one.
  void com_open(int16_t port);
  // keep_lines nonzero leaves DTR and RTS raised; 0 drops all modem outputs.
  void com_close(int16_t port, int16_t keep_lines);
  void com_set_dtr(int16_t port, int16_t value);
  void com_set_out1(int16_t port, int16_t value);
  void com_set_out2(int16_t port, int16_t value);
  // kOk when the byte went to the line, kFailed when the port is not open or the
  // line did not take it within a bounded wait.
  Status com_write_char(int16_t port, uint8_t ch);
  // Entries waiting in the receive buffer (0 for a closed port).
  int16_t com_rx_count(int16_t port);
  // The oldest entry: character and status byte (0..255); status -1 and ch 0
  // when nothing is waiting.
  ComEntry com_read_char(int16_t port);
  void com_flush(int16_t port);
  // The UART register at offset from the I/O base (0xFF where there is none).
  int16_t com_read_register(int16_t port, int16_t offset);
  int16_t com_read_msr(int16_t port);
  int16_t com_read_mcr(int16_t port);
  int16_t com_read_lsr(int16_t port);
  // 1 while the carrier detect line is raised, else 0.
  int16_t com_carrier_detect(int16_t port);
  // Short-wait units (10 us each) waited before every transmitted byte.
  void com_set_tx_wait(int16_t port, int16_t units);
  // Nonzero: NUL, XON, XOFF and DEL are dropped on reception.
  void com_set_filter(int16_t port, int16_t on);
  // 1 when a modem line changed (modem events on) since the last call, else 0.
  int16_t com_take_event(int16_t port);
  void com_enable_modem_events(int16_t port, int16_t on);
  void com_send_break(int16_t port);

  // --- Additions for Linux.

  // Sleeps until at least one entry is waiting or timeout_ms has passed; gives
  // the number waiting afterwards (0: nothing came). Waits through the clock, so
  // an in-memory port delivers in virtual time; a closed port just sleeps.
  int16_t com_wait_rx(int16_t port, int32_t timeout_ms);
  // Why the port's device could not be opened or stopped working, in words that
  // name the device; empty while all is well.
  std::string com_error(int16_t port) const;
  // True when com_error is one that opening again can not heal: no device set for
  // the port, a device that is not there, is no serial port or a directory, or
  // one that does not take the line settings.
  bool com_error_lasting(int16_t port) const;
  // The device node (or test device name) behind the port's I/O base now.
  std::string com_device_name(int16_t port) const;
  // The I/O base the port would open now.
  int16_t com_base(int16_t port) const;
  // The line settings last accepted by com_set_line (rate 0 before the first).
  LineSettings com_line(int16_t port) const;
  bool com_is_open(int16_t port) const;

 private:
  struct Port;
  class Sink;
  Port* port_at(int16_t port);
  const Port* port_at(int16_t port) const;
  std::shared_ptr<SerialDevice> device_for(Port& p, std::string& error);
  void apply_modem_control(Port& p);
  void receive(Port& p, uint8_t ch, uint8_t status, int64_t at_us);
  void modem_change(Port& p);
  void lost(Port& p, const std::string& error);
  static void wake(Port& p);

  Clock& clock_;
  const Settings& settings_;
  int16_t board_base_ = com::kDefaultBoardBase;
  std::map<uint16_t, std::shared_ptr<SerialDevice>> plugged_;
  std::map<uint16_t, std::shared_ptr<SerialDevice>> made_;  // the tty of each configured port
  std::unique_ptr<Port> ports_[com::kPortCount];
};

}  // namespace morb
