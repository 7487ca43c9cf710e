#include "support/memory_port.hpp"

#include <algorithm>

#include "devices/line_timing.hpp"

namespace morb::test {

std::shared_ptr<MemoryPort> MemoryPort::attach(FakeClock& clock, std::string name) {
  auto port = std::make_shared<MemoryPort>(clock, std::move(name));
  listen(clock, port);
  return port;
}

void MemoryPort::listen(FakeClock& clock, const std::shared_ptr<MemoryPort>& port) {
  std::weak_ptr<MemoryPort> weak = port;
  clock.observers.push_back([weak](int64_t now) {
    if (auto p = weak.lock()) p->deliver_due(now);
  });
}

void MemoryPort::send_at(int64_t at_us, std::string_view bytes, int64_t gap_us, uint8_t errors) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const Arrival a{at_us + int64_t(i) * gap_us, static_cast<uint8_t>(bytes[i]), errors};
    // Keep the script in time order; equal times keep the order they were given.
    auto pos = std::upper_bound(script_.begin(), script_.end(), a.at_us,
                                [](int64_t t, const Arrival& x) { return t < x.at_us; });
    script_.insert(pos, a);
  }
  deliver_due(clock_.monotonic_us());
}

void MemoryPort::send_after(int64_t delay_us, std::string_view bytes, int64_t gap_us,
                            uint8_t errors) {
  send_at(clock_.monotonic_us() + delay_us, bytes, gap_us, errors);
}

void MemoryPort::deliver_due(int64_t now_us) {
  // A delivery may make the program write, and a write may script more bytes:
  // the outer call delivers those too.
  if (delivering_) return;
  delivering_ = true;
  while (!script_.empty() && script_.front().at_us <= now_us) {
    const Arrival a = script_.front();
    script_.pop_front();
    if (is_open && sink_ && !unplugged_)
      sink_->receive(a.ch, uint8_t(kLsrDataReady | a.errors | (lines_ & kMsrDcd)), a.at_us);
    else
      ++dropped_while_closed;
  }
  delivering_ = false;
}

int64_t MemoryPort::next_arrival_us() const {
  return script_.empty() ? std::numeric_limits<int64_t>::max() : script_.front().at_us;
}

void MemoryPort::set_lines(uint8_t lines) {
  const bool changed = lines != lines_;
  lines_ = lines;
  if (changed && is_open && sink_ && watching_modem) sink_->modem_change();
}

void MemoryPort::unplug() {
  unplugged_ = true;
  if (is_open && sink_) sink_->lost(name_ + " was unplugged");
}

std::string MemoryPort::written_text() const {
  std::string s;
  for (const Written& w : written) s += static_cast<char>(w.ch);
  return s;
}

bool MemoryPort::open(ReceiveSink& sink, std::string& error) {
  if (unplugged_) {
    error = name_ + " does not exist";
    return false;
  }
  if (!open_error.empty()) {
    error = open_error;
    return false;
  }
  sink_ = &sink;
  is_open = true;
  ++opens;
  closed_keeping_lines = false;
  return true;
}

void MemoryPort::close(bool keep_lines) {
  is_open = false;
  sink_ = nullptr;
  closed_keeping_lines = keep_lines;
}

bool MemoryPort::set_line(const LineSettings& l) {
  if (refuse_line || unplugged_) return false;
  line = l;
  line_history.push_back(l);
  return true;
}

void MemoryPort::set_modem_control(uint8_t m) {
  mcr = m;
  mcr_history.push_back(m);
}

uint8_t MemoryPort::line_status() {
  return kLsrTxEmpty | kLsrTxIdle;
}

bool MemoryPort::write(uint8_t ch) {
  if (refuse_writes || unplugged_ || !is_open) return false;
  if (write_time_us > 0) clock_.sleep_us(write_time_us);
  const int64_t now = clock_.monotonic_us();
  Written w{now, ch, now, now};
  if (paced) {
    w.left_us = std::max(now, line_free_us_);
    w.in_us = line_free_us_ = w.left_us + char_time_us(line);
  }
  written.push_back(w);
  if (on_write) on_write(*this, ch);
  return true;
}

void MemoryPort::set_break(bool on) {
  if (on && !break_on) ++breaks;
  break_on = on;
}

}  // namespace morb::test
