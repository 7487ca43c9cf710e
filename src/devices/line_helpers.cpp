#include "devices/line_helpers.hpp"

#include "program/morb.hpp"
#include "console/prompts.hpp"

namespace morb {

namespace {

constexpr uint8_t kLowestStored = 0x20;
constexpr uint8_t kDel = 0x7F;

// The console's escape check without a prompt: never waits.
bool escape_pressed(Morb& m) { return check_escape(m.console, false); }

}  // namespace

void line_write(Morb& m, int16_t port, std::string_view text) {
  m.com.com_flush(port);
  int16_t status = 0;
  for (char c : text) m.com.com_write_char(port, static_cast<uint8_t>(c), status);
}

void line_send(Morb& m, int16_t port, std::string_view text) {
  line_write(m, port, text);
  int16_t status = 0;
  m.com.com_write_char(port, kLineEnd, status);
}

bool wait_rx(Morb& m, int16_t port, int32_t timeout_ms) {
  if (timeout_ms < 1) return true;
  // Checks at 0, 50, ... while 1 + elapsed <= timeout_ms; the last step of 50 ms
  // is slept out unchecked, so a character arriving in it is not seen.
  const int32_t checks = (timeout_ms - 1) / kWaitRxStepMs + 1;
  int16_t count = 0;
  m.com.com_wait_rx(port, (checks - 1) * kWaitRxStepMs, count);
  if (count > 0) return false;
  delay_ms(m.pf.clock, kWaitRxStepMs);
  return true;
}

void line_read(Morb& m, int16_t port, std::span<char> buffer, int16_t& result) {
  std::fill(buffer.begin(), buffer.end(), ' ');
  const int capacity = int(buffer.size());
  int count = 1;  // 1-based position of the next character
  if (capacity < 2) {
    result = int16_t(capacity);
    return;
  }
  for (;;) {
    if (wait_rx(m, port, kLineCharTimeoutMs)) {
      if (escape_pressed(m))
        result = kLineEscape;
      else
        result = count > 1 ? int16_t(1 - count) : kLineTimeout;
      return;
    }
    if (escape_pressed(m)) {
      result = kLineEscape;
      return;
    }
    uint8_t ch = 0;
    int16_t status = 0;
    m.com.com_read_char(port, ch, status);
    if (ch == kLineEnd) {
      result = int16_t(count - 1);
      return;
    }
    if (ch == kLineEndShort) {
      result = int16_t(1 - count);
      return;
    }
    if (ch < kLowestStored || ch == kDel) continue;
    buffer[size_t(count - 1)] = static_cast<char>(ch);
    if (++count == capacity) {
      result = int16_t(capacity);
      return;
    }
  }
}

}  // namespace morb
