#pragma once
// A serial port on a Linux tty (/dev/ttyS*, /dev/ttyUSB*, a board's channel, a
// pseudo-terminal): raw mode through termios, exclusive use (flock + TIOCEXCL),
// DTR/RTS through TIOCMBIS/TIOCMBIC and a reader thread that hands each byte
// with its status to the driver. Parity, framing and break marks come from the
// kernel's PARMRK escapes, overruns from the interrupt counters (TIOCGICOUNT)
// where the driver keeps them.
#include <atomic>
#include <cstdint>
#include <string>
#include <optional>
#include <thread>

#include <sys/types.h>

#include "devices/clock.hpp"
#include "devices/serial_device.hpp"

namespace morb {

// Turns the kernel's PARMRK byte stream back into characters with line status
// bits: 0xFF 0xFF is a 0xFF byte, 0xFF 0x00 0x00 a break, 0xFF 0x00 c a parity
// or framing error on c. Keeps its state across reads.
class ParmrkDecoder {
 public:
  struct Char {
    uint8_t ch;
    bool marked;  // came as 0xFF 0x00 ch: a parity or framing error, or a break when ch is 0
  };
  // Feeds one byte; returns how many characters it completed (0..2) into out.
  int feed(uint8_t byte, Char out[2]);

 private:
  int state_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
};

// The kernel's line error counters (TIOCGICOUNT), or what is left of their rise
// over one read.
struct LineErrorCounts {
  uint32_t overrun = 0, parity = 0, frame = 0, brk = 0, modem = 0;
};

// Line status bits of one character that came with a PARMRK mark. The kernel
// marks parity errors, framing errors and breaks alike: the counters' rise
// (left, used up as marks are given out) tells them apart; a device without
// counters (counted false) gives a break for a marked NUL, else a parity error
// when parity is on and a framing error when it is not.
uint8_t mark_status(uint8_t ch, LineErrorCounts& left, bool counted, bool parity_on);

class TtyDevice : public SerialDevice {
 public:
  // clock paces transmission (sleeps while the line drains).
  TtyDevice(std::string path, Clock& clock);
  ~TtyDevice() override;

  std::string name() const override { return path_; }
  bool open(ReceiveSink& sink, std::string& error) override;
  bool open_error_lasting() const override { return lasting_error_; }
  void close(bool keep_lines) override;
  bool set_line(const LineSettings& line) override;
  void set_modem_control(uint8_t mcr) override;
  uint8_t modem_lines() override;
  uint8_t line_status() override;
  bool write(uint8_t ch) override;
  void set_break(bool on) override;
  void watch_modem(bool on) override;

 private:
  bool lasting_error_ = false;  // the last failed open can not heal
  using Counters = LineErrorCounts;
  bool read_counters(Counters& out);
  void reader();
  void deliver(const uint8_t* bytes, size_t n, int64_t read_us);
  void wake_reader();

  std::string path_;
  Clock& clock_;
  int fd_ = -1;
  int wake_fd_ = -1;  // eventfd: stops the reader or changes its poll
  ReceiveSink* sink_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> watch_modem_{false};
  std::atomic<bool> has_lines_{true};     // false once TIOCMGET failed (pseudo-terminal)
  std::atomic<bool> has_counters_{true};  // false once TIOCGICOUNT failed
  std::atomic<bool> parity_on_{false};
  bool pty_ = false;  // a pseudo-terminal: no bit format, no modem lines
  std::optional<dev_t> opened_device_;  // the device number of the first opening
  std::atomic<int64_t> char_time_us_{1042};  // one character at 9600 bit/s 8N1 until set
  ParmrkDecoder decoder_;
  Counters rx_counts_;    // baseline of the reader thread
  uint8_t watched_lines_ = 0;  // lines at the last modem check of the reader
  uint32_t watched_changes_ = 0;
};

}  // namespace morb
