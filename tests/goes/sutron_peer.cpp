#include "goes/sutron_peer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace morb::test {

SutronPeer::SutronPeer(FakeClock& clock) : port(MemoryPort::attach(clock, "sutron peer")) {
  port->on_write = [this](MemoryPort&, uint8_t ch) { received(ch); };
}

void SutronPeer::set_modem_control(uint8_t mcr) {
  port->set_modem_control(mcr);
  const bool dtr = (mcr & kMcrDtr) != 0;
  if (dtr && !dtr_) {
    ++dtr_rises;
    partial_.clear();
    if (!silent) send_prompt(prompt_delay_us);
  }
  dtr_ = dtr;
}

void SutronPeer::close(bool keep_lines) {
  port->close(keep_lines);
  if (!keep_lines) dtr_ = false;
}

void SutronPeer::received(uint8_t ch) {
  if (ch != '\r') {
    partial_ += char(ch);
    return;
  }
  std::string cmd = std::move(partial_);
  partial_.clear();
  commands.push_back(cmd);
  std::string answer = answers.count(cmd) ? answers[cmd] : "OK";
  if (answer_for && !answer_for(cmd, answer)) return;
  const bool takes = takes_loads && (error_char == 0 || ((error_char - '0') & 1) == 0);
  if (takes && cmd.size() >= 2 && cmd[0] == 'L' && (cmd[1] == '1' || cmd[1] == '2'))
    loaded[cmd[1] - '1'] += int(cmd.size()) - 2;
  if (cmd == "?" && answer.size() >= 22 && (loaded[0] > 0 || loaded[1] > 0)) {
    const int bathy = std::atoi(answer.substr(16, 3).c_str()) - loaded[0];
    const int met = std::atoi(answer.substr(19, 3).c_str()) - loaded[1];
    char rooms[32];
    std::snprintf(rooms, sizeof rooms, "%3d%3d", std::max(bathy, 0), std::max(met, 0));
    answer.replace(16, 6, rooms);
  }
  port->send_after(answer_delay_us, answer + "\r\n");
  send_prompt(answer_delay_us);
}

void SutronPeer::send_prompt(int64_t delay_us) {
  const std::string tail = error_char ? std::string(1, error_char) : std::string();
  if (split_gap_us >= 0) {
    port->send_after(delay_us, kPrompt.substr(0, 4));
    port->send_after(delay_us + split_gap_us, kPrompt.substr(4) + tail);
  } else {
    port->send_after(delay_us, kPrompt + tail);
  }
}

}  // namespace morb::test
