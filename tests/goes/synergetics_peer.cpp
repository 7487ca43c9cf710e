#include "goes/synergetics_peer.hpp"

#include <cstdio>
#include <cstdlib>

namespace morb::test {

SynergeticsPeer::SynergeticsPeer(FakeClock& clock)
    : port(MemoryPort::attach(clock, "synergetics peer")), clock_(clock) {
  port->on_write = [this](MemoryPort&, uint8_t ch) { received(ch); };
  status_lines = {"STATUS",        "1234ABCD 097 0", "030000 151500", "5678EF01 101 1",
                  "060000 180000", "261231 120005", " 480 400125 2545 300"};
}

void SynergeticsPeer::say(const std::vector<std::string>& reply, int64_t delay_us) {
  if (silent) return;
  std::string out;
  for (const std::string& l : reply) out += l + line_end;
  port->send_after(delay_us, out);
}

std::vector<std::string> SynergeticsPeer::status_answer() const {
  std::vector<std::string> out(status_lines.begin(), status_lines.end());
  std::string& rooms = out.back();
  if (rooms.size() >= 8 && (stored[0] > 0 || stored[1] > 0)) {
    const int bathy = std::atoi(rooms.substr(0, 4).c_str()) - stored[0];
    const int met = std::atoi(rooms.substr(4, 4).c_str()) - stored[1];
    char b[16];
    std::snprintf(b, sizeof b, "%4d%4d", bathy, met);
    rooms.replace(0, 8, b);
  }
  return out;
}

std::vector<std::string> SynergeticsPeer::texts() const {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.text);
  return out;
}

void SynergeticsPeer::received(uint8_t ch) {
  if (entering_) {
    if (ch != 0x03) {
      *entering_ += char(ch);
      return;
    }
    const std::string entry = entering_->substr(entry_start_);
    if (takes_text && entry.rfind("DATA ", 0) == 0) stored[entering_ == &met_text ? 1 : 0] += int(entry.size()) - 5;
    entering_ = nullptr;
    return;
  }
  if (ch == 0x1B) {
    lines.push_back({clock_.monotonic_us(), "<ESC>"});
    if (asking_) {
      asking_ = false;
      --press_escape;
    }
    partial_.clear();
    return;
  }
  if (ch != '\r') {
    partial_ += char(ch);
    return;
  }
  std::string line = std::move(partial_);
  partial_.clear();
  lines.push_back({clock_.monotonic_us(), line});
  execute(line);
}

void SynergeticsPeer::execute(const std::string& line) {
  if (awaiting_word_) {
    awaiting_word_ = false;
    if (line == access_word) {
      mode = 'S';
      return say({"SETUP MODE"}, answer_delay_us);
    }
    return say({"ACCESS DENIED"}, answer_delay_us);
  }
  if (answers.count(line)) return say(answers[line], answer_delay_us);
  if (line == "\x18\x18") {
    if (++resets >= resets_needed) mode = mode_after_reset;
    return say({"POWER ON"}, answer_delay_us);
  }
  if (line.empty()) {
    if (press_escape > 0) asking_ = true;
    return say({asking_ ? "-PRESS ESCAPE-" : mode_line(mode)}, answer_delay_us);
  }
  if (line == "SETUP") {
    awaiting_word_ = true;
    return say({"ACCESS WORD?"}, answer_delay_us);
  }
  if (line == "l") return say(status_answer(), answer_delay_us);
  if (line == "R" && mode == 'S') {
    mode = 'R';
    return say({"RUN MODE", run_lines[0], run_lines[1], run_lines[2]}, answer_delay_us);
  }
  if (line == "ENTER.MET.TEXT" || line == "ENTER.BATHY.TEXT") {
    entering_ = line == "ENTER.MET.TEXT" ? &met_text : &bathy_text;
    entry_start_ = entering_->size();
    return;
  }
  say({"OK"}, answer_delay_us);
}

}  // namespace morb::test
