#include "devices/line_helpers.hpp"

#include "devices/clock.hpp"
#include "devices/com_driver.hpp"
#include "devices/operator_io.hpp"

namespace morb {

namespace {

constexpr uint8_t kLowestStored = 0x20;
constexpr uint8_t kDel = 0x7F;


}  // namespace

bool take_escape(Keyboard& keyboard) {
  while (keyboard.waiting()) {
    const Key k = keyboard.read();
    if (!k.extended && k.code == keys::kEsc) {
      while (keyboard.waiting()) keyboard.read();
      return true;
    }
  }
  return false;
}

void line_write(SerialLine& line, int16_t port, std::string_view text) {
  line.com.com_flush(port);
  for (char c : text) line.com.com_write_char(port, static_cast<uint8_t>(c));
}

void line_send(SerialLine& line, int16_t port, std::string_view text) {
  line_write(line, port, text);
  line.com.com_write_char(port, kLineEnd);
}

bool wait_rx(SerialLine& line, int16_t port, int32_t timeout_ms) {
  if (timeout_ms < 1) return true;
  // Checks at 0, 50, ... while 1 + elapsed <= timeout_ms; the last step of 50 ms
  // is slept out unchecked, so a character arriving in it is not seen.
  const int32_t checks = (timeout_ms - 1) / kWaitRxStepMs + 1;
  if (line.com.com_wait_rx(port, (checks - 1) * kWaitRxStepMs) > 0) return false;
  delay_ms(line.clock, kWaitRxStepMs);
  return true;
}

LineResult line_read(SerialLine& line, int16_t port, std::span<char> buffer) {
  std::fill(buffer.begin(), buffer.end(), ' ');
  const int capacity = int(buffer.size());
  int count = 1;  // 1-based position of the next character
  if (capacity < 2) return int16_t(capacity);
  bool first_byte = true;
  for (;;) {
    if (wait_rx(line, port, kLineCharTimeoutMs)) {
      if (take_escape(line.keyboard)) return kLineEscape;
      return count > 1 ? int16_t(1 - count) : kLineTimeout;
    }
    if (take_escape(line.keyboard)) return kLineEscape;
    const ComEntry entry = line.com.com_read_char(port);
    const uint8_t ch = entry.ch;
    // Up to the first character stored: the byte after the longest quiet is where
    // the line began (a line end left from the line before, or noise, may come first).
    if (count == 1 && (first_byte || entry.quiet_us > line.last_line.quiet_before_us))
      line.last_line = {entry.at_us, entry.quiet_us};
    first_byte = false;
    if (ch == kLineEnd) return int16_t(count - 1);
    if (ch == kLineEndShort) return int16_t(1 - count);
    if (ch < kLowestStored || ch == kDel) continue;
    buffer[size_t(count - 1)] = static_cast<char>(ch);
    if (++count == capacity) return int16_t(capacity);
  }
}

}  // namespace morb
