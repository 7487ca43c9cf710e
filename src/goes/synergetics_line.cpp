#include "goes/synergetics_line.hpp"

#include <fmt/format.h>

#include <string>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/schedule.hpp"

namespace morb {

namespace {

using namespace synergetics;

// Control bytes (the reset is two CANs) are shown as ^X: raw on the printer they
// would act on it.
std::string visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = uint8_t(c);
    if (u < 0x20) {
      out += '^';
      out += char(u + 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

void trace_sent(Morb& m, std::string_view shown) {
  m.console.trace.write_line(fmt::format(" send string |{}|", visible(shown)));
}

// The reply line on the trace; a transmitter that echoes the access word must
// not put it there in the clear.
void read_traced(Morb& m, std::span<char> buffer, int16_t& result, std::string_view secret) {
  line_read(m.serial, m.goes.port, buffer, result);
  std::string shown(buffer.data(), std::min(buffer.size(), size_t(kTracedChars)));
  if (!secret.empty()) {
    std::string line(buffer.data(), buffer.size());
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 1))
      line.replace(at, secret.size(), std::string(secret.size(), '*'));
    shown = line.substr(0, shown.size());
  }
  m.console.trace.write_line(fmt::format(" return{:2} |{}|", result, shown));
}

int16_t rx_count(Morb& m) {
  int16_t count = 0;
  m.com.com_rx_count(m.goes.port, count);
  return count;
}

}  // namespace

void synergetics_read_line(Morb& m, std::span<char> buffer, int16_t& result) {
  read_traced(m, buffer, result, {});
}

void synergetics_send_line(Morb& m, std::string_view text) {
  trace_sent(m, text);
  line_send(m.serial, m.goes.port, text);
}

void synergetics_write_text(Morb& m, std::string_view text) {
  trace_sent(m, text);
  line_write(m.serial, m.goes.port, text);
}

void synergetics_mode(Morb& m, char& mode, int16_t& status) {
  transmit_window_wait(m, status);
  if (status != 0) return;
  const int16_t port = m.goes.port;
  mode = ' ';
  m.com.com_flush(port);
  uint8_t next = kCarriageReturn;
  for (int tries = 1; tries <= kModeTries; ++tries) {
    int16_t write_status = 0;
    m.com.com_write_char(port, next, write_status);
    next = kCarriageReturn;
    // A first byte is looked for a bounded number of times without a pause;
    // line_read's own wait for each character follows.
    for (int i = 0; i < kFirstByteChecks && rx_count(m) == 0; ++i) {
    }
    synergetics_read_line(m, m.message.text.chars, status);
    if (status == kModeLineLength) {
      mode = m.message.text.chars[1];
      if (mode == kRunMode) {
        m.goes.transmitter_state = kTransmitterEnabled;
      } else if (mode == kSetupMode) {
        m.goes.transmitter_state = kTransmitterNotEnabled;
      } else {
        status = kFailed;
        return;
      }
      synergetics_drain(m, status);
      return;
    }
    if (m.message.text.view().starts_with(kPressEscape)) next = kEscape;
  }
  // A device that could not be had says why; otherwise it would look like a
  // transmitter that does not answer.
  const std::string device_error = m.com.com_error(port);
  if (!device_error.empty()) console_line(m.console, " " + device_error);
  status = kFailed;
}

void synergetics_drain(Morb& m, int16_t& status) {
  int16_t previous = rx_count(m);
  for (int steps = 1;; ++steps) {
    delay_ms(m.pf.clock, kDrainStepMs);
    int16_t count = rx_count(m);
    if (count == previous && count > 0) {  // the transmitter has stopped sending
      synergetics_read_line(m, m.message.text.chars, status);
      if (status == kLineEscape) return;
      delay_ms(m.pf.clock, kDrainStepMs);
      count = rx_count(m);
      if (count == 0) break;
    }
    previous = count;
    if (steps >= kDrainSteps) break;
  }
  status = 0;
}

void synergetics_command(Morb& m, int16_t& status, CommandTrace trace) {
  const bool masked = trace == CommandTrace::kMasked;
  const std::string_view text = m.line_buffer.trimmed();
  trace_sent(m, masked ? kMaskedWord : text);
  line_send(m.serial, m.goes.port, text);
  const std::string_view secret = masked ? text : std::string_view{};
  // ESC ends the reading too: a later read would hide it from the caller.
  for (int i = 0; i < kCommandReads; ++i) {
    read_traced(m, m.message.text.chars, status, secret);
    if (status >= 0 || status == kLineEscape) break;
  }
  if (masked) m.line_buffer.blank();
}

bool synergetics_enter_setup(Morb& m, int16_t& status) {
  m.line_buffer.blank();
  m.line_buffer.put(1, "SETUP");
  synergetics_command(m, status);
  if (status == kLineEscape) return false;
  m.line_buffer.blank();
  m.line_buffer.put(1, m.settings.access_word);
  synergetics_command(m, status, CommandTrace::kMasked);
  return status != kLineEscape;
}

}  // namespace morb
