#include "support/sim_peer.hpp"

#include <algorithm>
#include <stdexcept>

namespace morb::test {

SimPeer::SimPeer(FakeClock& clock, int64_t offset_s)
    : MemoryPort(clock, "goes-sim model"),
      sim_clock_(offset_s, [&clock] {
        const int64_t us = clock.host_utc_us();
        return us / 1000000 - (us % 1000000 < 0 ? 1 : 0);
      }) {
  on_write = [this](MemoryPort&, uint8_t ch) { received(ch); };
}

std::shared_ptr<SimPeer> SimPeer::attach(FakeClock& clock, const std::vector<std::string>& args) {
  goes_sim::OptionReader r(args);
  std::string model_name = "sutron", slots_path;
  int64_t offset = 0;
  std::vector<std::string> model_args;
  while (!r.done() && r.ok()) {
    if (r.text("--model", model_name) || r.text("--slots", slots_path) ||
        r.number("--clock-offset", offset, -10LL * 365 * 86400, 10LL * 365 * 86400))
      continue;
    model_args.push_back(r.take());
  }
  const goes_sim::ModelEntry* entry = goes_sim::find_model(model_name);
  if (r.ok() && !entry) r.bad_value("--model", model_name);
  goes_sim::StartSlots slots;
  if (r.ok() && !slots_path.empty() && !goes_sim::read_start_slots(slots_path, slots))
    r.bad_value("--slots", slots_path);
  if (!r.ok()) throw std::invalid_argument(r.error());

  std::shared_ptr<SimPeer> peer(new SimPeer(clock, offset));
  goes_sim::OptionReader mr(model_args);
  peer->model_ = entry->make(mr, peer->sim_clock_, slots);
  if (!peer->model_) throw std::invalid_argument(mr.error());
  listen(clock, peer);
  return peer;
}

bool SimPeer::open(ReceiveSink& sink, std::string& error) {
  if (!MemoryPort::open(sink, error)) return false;
  if (!up_) {
    up_ = true;
    events_ += "open\n";
    model_->line_up(line_);
  }
  return true;
}

void SimPeer::close(bool keep_lines) {
  MemoryPort::close(keep_lines);
  if (!up_) return;
  up_ = false;
  discard_pending();
  line_.clear();
  events_ += "close\n";
  model_->line_down();
}

void SimPeer::received(uint8_t ch) {
  log_ += char(ch);
  const char c = char(ch);
  model_->received(std::string_view(&c, 1), line_);
}

void SimPeer::QueuedLine::send(std::string_view bytes, int delay_ms) {
  const int64_t start = std::max(peer_.clock().monotonic_us(), free_at_us_) + int64_t(delay_ms) * 1000;
  if (!bytes.empty()) peer_.send_at(start, bytes);
  free_at_us_ = start;
}

}  // namespace morb::test
