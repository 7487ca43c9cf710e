#include "goes/synergetics_line.hpp"

#include <fmt/format.h>

#include <string>

#include "devices/line_helpers.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/transmitter_link.hpp"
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

void trace_sent(TransmitterLink& link, std::string_view shown) {
  link.console.trace.write_line(fmt::format(" send string |{}|", visible(shown)));
}

// The reply line on the trace; a transmitter that echoes the access word must
// not put it there in the clear.
LineResult read_traced(TransmitterLink& link, std::span<char> buffer, std::string_view secret) {
  const LineResult result = line_read(link.serial, link.goes.port, buffer);
  std::string shown(buffer.data(), std::min(buffer.size(), size_t(kTracedChars)));
  if (!secret.empty()) {
    std::string line(buffer.data(), buffer.size());
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 1))
      line.replace(at, secret.size(), std::string(secret.size(), '*'));
    shown = line.substr(0, shown.size());
  }
  link.console.trace.write_line(fmt::format(" return{:2} |{}|", result, shown));
  return result;
}

int16_t rx_count(TransmitterLink& link) { return link.com().com_rx_count(link.goes.port); }

}  // namespace

LineResult synergetics_read_line(TransmitterLink& link, std::span<char> buffer) {
  return read_traced(link, buffer, {});
}

void synergetics_send_line(TransmitterLink& link, std::string_view text) {
  trace_sent(link, text);
  line_send(link.serial, link.goes.port, text);
}

void synergetics_write_text(TransmitterLink& link, std::string_view text) {
  trace_sent(link, text);
  line_write(link.serial, link.goes.port, text);
}

namespace {

// A port that can not be had for good: its reason, and no tries on the line.
ModeAnswer fail_for_good(TransmitterLink& link) {
  console_line(link.console, " " + link.com().com_error(link.goes.port));
  return {};
}

}  // namespace

ModeAnswer synergetics_mode(TransmitterLink& link) {
  if (const Status guard = transmit_window_wait(link); !ok(guard)) return {guard, ' '};
  const int16_t port = link.goes.port;
  if (goes_port_lost_for_good(link)) return fail_for_good(link);
  link.com().com_flush(port);
  uint8_t next = kCarriageReturn;
  MessageText reply;
  bool told = false;  // the waiting line has been shown
  for (int tries = 1; tries <= kModeTries; ++tries) {
    link.com().com_write_char(port, next);
    next = kCarriageReturn;
    // A first byte is looked for a bounded number of times without a pause;
    // line_read's own wait for each character follows.
    for (int i = 0; i < kFirstByteChecks && rx_count(link) == 0; ++i) {
    }
    const LineResult got = synergetics_read_line(link, reply.text.chars);
    if (got == kModeLineLength) {
      const char mode = reply.text.chars[1];
      if (mode == kRunMode) {
        link.goes.transmitter_state = kTransmitterEnabled;
      } else if (mode == kSetupMode) {
        link.goes.transmitter_state = kTransmitterNotEnabled;
      } else {
        return {kFailed, mode};
      }
      return {synergetics_drain(link), mode};
    }
    // The read took the operator's ESC: the query ends, no further tries.
    if (got == kLineEscape) return {kEscaped, ' '};
    // Nothing at all came back: said once, the tries go on.
    if (got == kLineTimeout && !told) {
      console_line(link.console, goes_waiting_line(port));
      told = true;
    }
    if (reply.text.view().starts_with(kPressEscape)) next = kEscape;
  }
  // A device that could not be had says why; otherwise it would look like a
  // transmitter that does not answer.
  const std::string device_error = link.com().com_error(port);
  if (!device_error.empty()) console_line(link.console, " " + device_error);
  return {};
}

Status synergetics_drain(TransmitterLink& link) {
  int16_t previous = rx_count(link);
  bool heard = previous > 0;
  MessageText last_line;  // what it sent last, not examined
  for (int steps = 1;; ++steps) {
    delay_ms(link.clock(), kDrainStepMs);
    int16_t count = rx_count(link);
    heard = heard || count > 0;
    // A line silent from the start: the wait is said once, and from then on the
    // operator's ESC ends it at the next step.
    if (!heard && steps >= kSilentSteps) {
      if (check_escape(link.console, false)) return kEscaped;
      if (steps == kSilentSteps) console_line(link.console, goes_waiting_line(link.goes.port));
    }
    if (count == previous && count > 0) {  // the transmitter has stopped sending
      if (synergetics_read_line(link, last_line.text.chars) == kLineEscape) return kEscaped;
      delay_ms(link.clock(), kDrainStepMs);
      count = rx_count(link);
      if (count == 0) break;
    }
    previous = count;
    if (steps >= kDrainSteps) break;
  }
  return Status::kOk;
}

Status synergetics_command(TransmitterLink& link, std::string_view command, CommandTrace trace) {
  if (goes_port_lost_for_good(link)) return kFailed;  // the mode query that follows says why
  const bool masked = trace == CommandTrace::kMasked;
  const std::string_view text = trim_right(command);
  MessageText reply;  // the answer is not examined
  trace_sent(link, masked ? kMaskedWord : text);
  line_send(link.serial, link.goes.port, text);
  const std::string_view secret = masked ? text : std::string_view{};
  // ESC ends the reading too: a later read would hide it from the caller.
  LineResult result = 0;
  for (int i = 0; i < kCommandReads; ++i) {
    result = read_traced(link, reply.text.chars, secret);
    if (result >= 0 || result == kLineEscape) break;
  }
  return status_of(result);
}

bool synergetics_enter_setup(TransmitterLink& link) {
  if (synergetics_command(link, "SETUP") == kEscaped) return false;
  return synergetics_command(link, link.access_word, CommandTrace::kMasked) != kEscaped;
}

}  // namespace morb
