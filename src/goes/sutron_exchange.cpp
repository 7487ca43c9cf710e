#include "goes/sutron_exchange.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/goes_open_port.hpp"
#include "base/number_fields.hpp"

namespace morb {

int sutron_prompt_position(std::span<const char> buffer) {
  auto it = std::search(buffer.begin(), buffer.end(), kSutronPrompt.begin(), kSutronPrompt.end());
  return it == buffer.end() ? 0 : int(it - buffer.begin()) + 1;
}

std::optional<int16_t> sutron_code_after_prompt(std::span<const char> reply, ExchangeResult status) {
  if (status < 0) return std::nullopt;
  const size_t at = size_t(status) + kSutronPrompt.size();
  if (at >= reply.size() || reply[at] == ' ') return std::nullopt;
  return int16_t(uint8_t(reply[at]) & 7);
}

namespace {

// Poll count once the command is out.
constexpr int16_t kCommandSent = -1;
// Every entry of the driver's buffer can be taken in one poll; the bound keeps a
// line that never stops sending from holding the exchange in one poll for ever.
constexpr int kMaxReadsPerPoll = com::kBufferSize;
// The longest command sent: the room of the message buffer it is built in.
constexpr size_t kMaxCommand = 600;

ExchangeResult fail(TransmitterLink& link, int16_t port) {
  link.com().com_close(port, 0);
  // A device that could not be had says why; the old program could only fall silent.
  std::string device_error = link.com().com_error(port);
  if (!device_error.empty()) console_line(link.console, " " + device_error);
  console_line(link.console, sutron::kNoPromptText);
  return sutron::kExchangeFailed;
}

}  // namespace

ExchangeResult sutron_exchange(TransmitterLink& link, std::string_view command, std::span<char> reply) {
  // The command may live in the same buffer as the reply: keep it before the
  // reply is blanked.
  const std::string kept(trim_right(command).substr(0, kMaxCommand));
  return sutron_exchange(link, [&kept] { return kept; }, reply);
}

ExchangeResult sutron_exchange(TransmitterLink& link, const CommandAtPrompt& make, std::span<char> reply) {
  const int16_t port = link.goes.port;
  const int capacity = int(reply.size());
  int16_t polls = 0;
  int16_t answer_polls = 0;  // polls since the command went out
  int next = 1;              // 1-based position of the next character
  auto restart = [&] {
    goes_open_port(link);
    next = 1;
    std::fill(reply.begin(), reply.end(), ' ');
  };
  restart();
  for (;;) {
    if (goes_port_lost_for_good(link)) return fail(link, port);
    const int p = sutron_prompt_position(reply);
    if (p > 0 && p + 7 < next && p + 8 <= capacity)
      link.goes.last_error_code = int16_t(uint8_t(reply[p + 8 - 1]) & 7);

    if (p == 0) {
      if (polls >= 0) ++polls;
      delay_ms(link.clock(), sutron::kPollMs);
      for (int reads = 0; link.com().com_rx_count(port) > 0 && reads < kMaxReadsPerPoll; ++reads) {
        const uint8_t ch = link.com().com_read_char(port).ch;
        if (next <= capacity) reply[next++ - 1] = char(ch);  // a full reply drops the rest
      }
      if (polls == kCommandSent) {
        // A transmitter that falls silent mid-answer must not hang the program: the
        // wait is bounded, said every 5 seconds, and from the first notice on the
        // operator's ESC ends it at the next poll. Nothing is sent or restarted:
        // a new opening would bring a prompt that reads as the end of the answer.
        ++answer_polls;
        if (answer_polls >= sutron::kRestartPolls && check_escape(link.console, false)) return fail(link, port);
        if (answer_polls >= sutron::kGiveUpPolls) return fail(link, port);
        if (answer_polls % sutron::kRestartPolls == 0) console_line(link.console, goes_waiting_line(port));
        continue;
      }
      if (polls % sutron::kRestartPolls != 0) continue;
      if (check_escape(link.console, false) || polls >= sutron::kGiveUpPolls) return fail(link, port);
      console_line(link.console, fmt::format(" Restarted port{:2} (Hit ESC to abort)", port));
      restart();
      continue;
    }
    if (polls >= 0) {
      const std::string made = make();
      const std::string_view to_send = trim_right(made).substr(0, kMaxCommand);
      link.console.trace.write_line(fmt::format(" send string |{}|", to_send));
      next = 1;
      std::fill(reply.begin(), reply.end(), ' ');
      for (char c : to_send) link.com().com_write_char(port, uint8_t(c));
      link.com().com_write_char(port, 0x0D);
      polls = kCommandSent;
      continue;
    }
    // The prompt is back. At position 1 nothing came before it: an empty answer.
    const ExchangeResult status = int16_t(p - 1);
    // Two positions, asterisks for a longer answer count, as the trace always had.
    link.console.trace.write_line(" return" + format_int_field(status, 2, 1) + " |" +
                       std::string(reply.data(), size_t(p - 1)) + "|");
    link.com().com_close(port, 0);
    return status;
  }
}

}  // namespace morb
