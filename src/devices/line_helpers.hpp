#pragma once
// Line-oriented dialogue with the GPS receiver and the GOES transmitter on top
// of the serial driver: write a text, send a command line, read one reply line
// with a per-character time-out and the operator's ESC, wait for a first
// character. No buffering of their own: the driver's receive buffer is the only one.
#include <cstdint>
#include <span>
#include <string_view>

namespace morb {

class Clock;
class ComDriver;
class Keyboard;

// The serial driver, the clock its time-outs run on, and the keyboard whose ESC
// ends a read.
// Where the last line read began: of the bytes up to its first stored character,
// the one after the longest quiet on the line (since the byte read before it, or
// the port's opening), when it arrived and that quiet.
struct LineTiming {
  int64_t first_us = 0;
  int64_t quiet_before_us = 0;
};

struct SerialLine {
  ComDriver& com;
  Clock& clock;
  Keyboard& keyboard;
  LineTiming last_line = {};  // of the last line_read
};

constexpr int16_t kLineTimeout = -999;   // line_read: nothing stored before the time-out
constexpr int16_t kLineEscape = -1000;   // line_read: the operator pressed ESC
constexpr int32_t kLineCharTimeoutMs = 3000;  // line_read's wait for each character
constexpr int32_t kWaitRxStepMs = 50;         // wait_rx checks this often
constexpr uint8_t kLineEnd = 0x0D;            // ends a command and a reply line
constexpr uint8_t kLineEndShort = 0x9C;       // ends a reply line early

// Discards what the port has received, then sends every byte of text (trailing
// blanks included). A byte the line does not take is lost; the next follows.
void line_write(SerialLine& line, int16_t port, std::string_view text);
// line_write, then a carriage return.
void line_send(SerialLine& line, int16_t port, std::string_view text);
// Reads one reply line into buffer (capacity = its size; filled with blanks
// first; its last position is never filled). Gives:
//   0..capacity-2  carriage return after that many characters
//   capacity       buffer full (capacity - 1 stored) before a carriage return
//   -1..-(cap-2)   line ended early after that many characters (3000 ms of
//                  silence, or 0x9C; 0x9C before any character gives 0)
//   kLineTimeout   3000 ms passed with nothing stored
//   kLineEscape    the operator pressed ESC
// Control characters below 0x20 and DEL are skipped.
using LineResult = int16_t;
LineResult line_read(SerialLine& line, int16_t port, std::span<char> buffer);
// True when timeout_ms passed with nothing received (checked every 50 ms, the
// last check 50 ms before the end); false as soon as something is waiting.
bool wait_rx(SerialLine& line, int16_t port, int32_t timeout_ms);

}  // namespace morb
