#pragma once
// The time a serial line takes: each byte costs its start bit, data bits, parity
// bit (if any) and stop bits at the line rate. Deadlines are absolute from the
// start of a burst, so the rounding of one byte never adds to the next.
// Pure arithmetic, shared by the simulators and their tests (header only).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morb::sim {

inline constexpr int64_t kNsPerS = 1'000'000'000;

struct LinePace {
  int rate = 0;   // bit/s; 0 paces nothing
  int bits = 10;  // bits a byte takes on the line (8N1: 1 + 8 + 0 + 1)

  bool on() const { return rate > 0; }
  // Nanoseconds from the start of a burst to the end of its bytes-th byte's stop
  // bit, rounded up so that bytes_in() counts that byte done at that moment.
  int64_t ns_for(int64_t bytes) const {
    if (!on()) return 0;
    const __int128 bit_ns = __int128(bytes) * bits * kNsPerS;
    return int64_t((bit_ns + rate - 1) / rate);
  }
  // Whole bytes (at most limit) finished elapsed_ns after a burst started.
  int64_t bytes_in(int64_t elapsed_ns, int64_t limit) const {
    if (!on()) return limit;
    if (elapsed_ns < 0) return 0;
    return int64_t(std::min<__int128>(limit, __int128(elapsed_ns) * rate / (__int128(bits) * kNsPerS)));
  }
};

// Bits a byte takes: start bit, data bits, parity bit unless parity is N, stop bits.
inline int bits_per_byte(int data_bits, char parity, int stop_bits) {
  return 1 + data_bits + (parity == 'N' ? 0 : 1) + stop_bits;
}

// "RATE" or "RATE:FRAME", FRAME as 8N1 (data bits 5-8, parity N E O M S, stop bits
// 1 or 2; 8N1 when left out). Empty when the text is none of these.
inline std::optional<LinePace> parse_pace(std::string_view text) {
  const size_t colon = text.find(':');
  const std::string_view rate_text = text.substr(0, colon);
  const std::string_view frame = colon == std::string_view::npos ? "8N1" : text.substr(colon + 1);
  if (rate_text.empty() || rate_text.size() > 7) return std::nullopt;
  int rate = 0;
  for (char c : rate_text) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + (c - '0');
  }
  if (rate < 50 || rate > 1'000'000) return std::nullopt;
  if (frame.size() != 3 || frame[0] < '5' || frame[0] > '8' ||
      std::string_view("NEOMS").find(frame[1]) == std::string_view::npos || (frame[2] != '1' && frame[2] != '2'))
    return std::nullopt;
  return LinePace{rate, bits_per_byte(frame[0] - '0', frame[1], frame[2] - '0')};
}

// Bytes received from the far end, each handed on only once its last bit would
// have arrived: a device acts on a command when its carriage return is in.
class PacedInput {
 public:
  explicit PacedInput(LinePace pace = {}) : pace_(pace) {}
  void set_pace(LinePace pace) { pace_ = pace; }
  // Past this many bytes on the line the terminal is left unread, so the far end
  // waits as it would on a slow line and this buffer stays bounded.
  static constexpr size_t kLimit = 65536;
  bool full() const { return pending_.size() >= kLimit; }
  // Bytes read from the terminal at now_ns; they follow whatever is still on the line.
  void push(std::string_view bytes, int64_t now_ns) {
    if (pending_.empty()) {  // the line was idle: a new burst starts now
      start_ns_ = now_ns;
      pushed_ = delivered_ = 0;
    }
    pending_.append(bytes);
    pushed_ += int64_t(bytes.size());
  }
  // The bytes whose last bit is in by now_ns, in order (all of them when unpaced);
  // with due, each one's time (monotonic ns) when its last bit was in.
  std::string take_due(int64_t now_ns, std::vector<int64_t>* due = nullptr) {
    const int64_t done = pace_.bytes_in(now_ns - start_ns_, pushed_);
    return take(size_t(std::max<int64_t>(0, done - delivered_)), due);
  }
  // Everything at once, whatever its time (the far end closed the line); due gets
  // the times the bytes would have been in.
  std::string take_all(std::vector<int64_t>* due = nullptr) { return take(pending_.size(), due); }
  // When the next byte is in; INT64_MAX when nothing is on the line.
  int64_t next_due_ns() const {
    return pending_.empty() ? INT64_MAX : start_ns_ + pace_.ns_for(delivered_ + 1);
  }

 private:
  std::string take(size_t n, std::vector<int64_t>* due) {
    if (due != nullptr) {
      due->clear();
      for (size_t i = 0; i < n; ++i) due->push_back(start_ns_ + pace_.ns_for(delivered_ + int64_t(i) + 1));
    }
    std::string out = pending_.substr(0, n);
    pending_.erase(0, n);
    delivered_ += int64_t(n);
    return out;
  }
  LinePace pace_;
  std::string pending_;
  int64_t start_ns_ = 0;
  int64_t pushed_ = 0;     // bytes of this burst
  int64_t delivered_ = 0;  // of them, handed on
};

}  // namespace morb::sim
