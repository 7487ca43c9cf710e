#pragma once
// One device behind a serial port: a Linux tty, a pseudo-terminal, or an
// in-memory port in the tests. The driver (ComDriver) owns the receive buffer;
// a device only hands each received character to its sink, as the UART's
// interrupt did.
#include <cstdint>
#include <limits>
#include <string>

namespace morb {

// Modem control register bits (what the program drives).
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;

// Modem status register bits (what the far end drives), high nibble the lines,
// low nibble the changes since the register was last read.
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrTrailingRi = 0x04;
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRi = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

// Line status register bits; bits 0-4 also form the low part of a receive
// entry's status byte, whose bit 7 is the carrier detect line (kMsrDcd).
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrParity = 0x04;
constexpr uint8_t kLsrFraming = 0x08;
constexpr uint8_t kLsrBreak = 0x10;
constexpr uint8_t kLsrTxEmpty = 0x20;   // transmit holding register empty
constexpr uint8_t kLsrTxIdle = 0x40;    // transmitter completely idle
constexpr uint8_t kLsrErrors = kLsrOverrun | kLsrParity | kLsrFraming | kLsrBreak;

// The character format as the UART's line control byte and divisor hold it.
struct LineSettings {
  int16_t rate = 0;       // bit/s; 0 = never set, the device keeps its own
  uint16_t divisor = 0;   // for the 1.8432 MHz UART clock
  uint8_t lcr = 0;        // line control: word length, stop bits, parity

  // Parity codes of com_set_line.
  static constexpr int16_t kEven = 0, kOdd = 1, kSpace = 2, kMark = 3, kNone = 4;

  int data_bits() const { return 5 + (lcr & 0x03); }
  int stop_bits() const { return (lcr & 0x04) ? 2 : 1; }
  int16_t parity() const;  // kEven..kNone from the line control bits
  bool operator==(const LineSettings&) const = default;
};

// Where a device delivers, from its own thread or (in virtual time) from the
// clock's observers. Each call is one interrupt of the old UART.
class ReceiveSink {
 public:
  virtual ~ReceiveSink() = default;
  // One received character; status = line status bits 0-4 | carrier detect (0x80);
  // at_us: when its last bit was in (monotonic microseconds, as the program's
  // clock counts them), as closely as the device can tell.
  virtual void receive(uint8_t ch, uint8_t status, int64_t at_us) = 0;
  // A modem status line changed.
  virtual void modem_change() = 0;
  // The device stopped working (unplugged, hung up); error names it. No further
  // calls follow.
  virtual void lost(const std::string& error) = 0;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Device node or test name, for messages.
  virtual std::string name() const = 0;
  // Takes the device for this program and starts delivering to sink. False, with
  // error naming the device, when it can not be had.
  virtual bool open(ReceiveSink& sink, std::string& error) = 0;
  // After a failed open: true when trying again can not help (the device is not
  // there, is no serial port, is a directory), false when it may (held by another
  // program, a transient fault).
  virtual bool open_error_lasting() const { return false; }
  // Stops delivering before it returns and lets the device go. keep_lines leaves
  // DTR and RTS as they are; otherwise they drop.
  virtual void close(bool keep_lines) = 0;

  // False when the device refused the setting.
  virtual bool set_line(const LineSettings& line) = 0;
  // Only DTR and RTS reach a line; the other bits are for devices that record them.
  virtual void set_modem_control(uint8_t mcr) = 0;
  // Lines in the high nibble (kMsrCts.. kMsrDcd); 0 when the device has none.
  virtual uint8_t modem_lines() = 0;
  // kLsrDataReady (the kernel holds unread input), kLsrTxEmpty, kLsrTxIdle. The
  // error bits travel with each character's status byte: the receive path read
  // them, as the interrupt handler's line status read cleared them on the UART.
  virtual uint8_t line_status() = 0;
  // Sends one byte, waiting a bounded time for the line to take it.
  virtual bool write(uint8_t ch) = 0;
  virtual void set_break(bool on) = 0;
  // While on, a change of a modem status line calls sink.modem_change().
  virtual void watch_modem(bool on) = 0;

  // A device that delivers in virtual time says when its next character is due
  // (monotonic us), so that waits sleep through the clock exactly that far.
  // Real devices deliver from their own thread and wake the waiting driver.
  virtual bool virtual_time() const { return false; }
  virtual int64_t next_arrival_us() const { return std::numeric_limits<int64_t>::max(); }
};

}  // namespace morb
