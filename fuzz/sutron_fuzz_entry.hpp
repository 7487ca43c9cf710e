#pragma once
// Fuzz entry of the Sutron command exchange: any bytes from the line, as the
// transmitter would send them, into one "?" exchange and the reply readers.
// Shared by the libFuzzer target and the normal test that replays the seeds, so
// it carries its own small doubles (virtual time, a scripted line) and needs
// nothing beyond the core library.
// Beyond "no fault": the reply buffer is never written outside, the status is
// one the exchange may give, the port is closed, and a success really ended at
// a prompt.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "program/morb.hpp"
#include "program/transmitter_link_of.hpp"
#include "goes/sutron_exchange.hpp"
#include "goes/sutron_status.hpp"

namespace morb::fuzz {

// The line: bytes due at virtual times; an answer queued when the program ends
// a command with CR.
class ScriptedLine : public SerialDevice {
 public:
  void queue(int64_t at_us, std::string_view bytes, int64_t gap_us) {
    for (size_t i = 0; i < bytes.size(); ++i) due_.push_back({at_us + int64_t(i) * gap_us, uint8_t(bytes[i])});
  }
  void deliver(int64_t now_us) {
    while (!due_.empty() && due_.front().at <= now_us) {
      if (sink_) sink_->receive(due_.front().ch, kLsrDataReady, due_.front().at);
      due_.pop_front();
    }
  }
  int64_t now_us = 0;
  std::string_view answer;
  int64_t gap_us = 0;

  std::string name() const override { return "scripted line"; }
  bool open(ReceiveSink& sink, std::string&) override {
    sink_ = &sink;
    return true;
  }
  void close(bool) override { sink_ = nullptr; }
  bool set_line(const LineSettings&) override { return true; }
  void set_modem_control(uint8_t) override {}
  uint8_t modem_lines() override { return 0; }
  uint8_t line_status() override { return kLsrTxEmpty | kLsrTxIdle; }
  bool write(uint8_t ch) override {
    if (ch == '\r') queue(now_us + 20000, std::exchange(answer, {}), gap_us);
    return true;
  }
  void set_break(bool) override {}
  void watch_modem(bool) override {}
  bool virtual_time() const override { return true; }
  int64_t next_arrival_us() const override {
    return due_.empty() ? std::numeric_limits<int64_t>::max() : due_.front().at;
  }

 private:
  struct Byte {
    int64_t at;
    uint8_t ch;
  };
  std::deque<Byte> due_;
  ReceiveSink* sink_ = nullptr;
};

class LineClock : public Clock {
 public:
  explicit LineClock(ScriptedLine& line) : line_(line) {}
  int64_t monotonic_us() override { return line_.now_us; }
  int64_t utc_us() override { return 1798718400LL * 1000000 + line_.now_us; }
  bool set_utc(int64_t) override { return false; }

 protected:
  void do_sleep_us(int64_t us) override {
    line_.now_us += us;
    line_.deliver(line_.now_us);
  }

 private:
  ScriptedLine& line_;
};

struct Quiet : Keyboard, Speaker, Printer, Shell {
  bool waiting() override { return false; }
  Key read() override { return {}; }
  bool wait_us(int64_t) override { return false; }
  void tone_on(int) override {}
  void tone_off() override {}
  int status() override { return 0; }
  void put(char) override {}
  int run(const std::string&) override { return 0; }
};

// An operator who answers every question "N" and every typed line "N": a key
// comes only when the program waits for one, so a look for ESC finds none.
struct AnswersNo : Keyboard {
  bool waiting() override { return asked; }
  Key read() override {
    asked = false;
    return {(next++ % 2) ? 13 : 'N', false};
  }
  bool wait_us(int64_t) override { return asked = true; }
  bool asked = false;
  int next = 0;
};

// A Morb on the scripted line's virtual time, with devices that stay quiet; with
// answers_no an operator answers every prompt, so a message that waits for a key ends.
struct ScriptedMorb {
  explicit ScriptedMorb(ScriptedLine& line, bool answers_no = false) : clock(line), answering(answers_no) {}
  LineClock clock;
  bool answering;
  ScreenBuffer screen;
  Quiet quiet;
  AnswersNo keys;
  DosPaths paths{"/nonexistent", {}};
  Platform platform{clock, screen, answering ? static_cast<Keyboard&>(keys) : quiet, quiet, quiet, quiet, paths};
  Morb m{platform};
};

// The transmitter of the given model on port 0, at rate bit/s, 8N1.
inline void transmitter_on_port_0(Morb& m, int16_t model, int16_t rate, std::shared_ptr<SerialDevice> line) {
  m.goes.model = model;
  m.goes.line_rate = rate;
  m.goes.parity = 4;
  m.goes.stop_bits = 1;
  m.goes.data_bits = 8;
  m.com.plug(0x3F8, std::move(line));
}

inline bool sutron_exchange_fuzz_one(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  // First byte: reply capacity (1..80) and how fast the bytes come.
  const int capacity = 1 + data[0] % 80;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  auto line = std::make_shared<ScriptedLine>();
  line->gap_us = (data[0] & 0x80) ? 100 : 3000;
  // Up to the first prompt and the character after it is there when the port
  // opens; the rest answers the command.
  const size_t first = bytes.find(kSutronPrompt);
  const size_t split = first == std::string_view::npos
                           ? bytes.size()
                           : std::min(bytes.size(), first + kSutronPrompt.size() + 1);
  line->queue(100000, bytes.substr(0, split), line->gap_us);
  line->answer = bytes.substr(split);

  ScriptedMorb bench(*line);
  Morb& m = bench.m;
  transmitter_on_port_0(m, kModelSutron, 9600, line);

  std::array<char, 82> buffer;
  buffer.fill('#');
  std::span<char> reply(buffer.data() + 1, size_t(capacity));
  TransmitterLink link = transmitter_link(m);
  const int16_t status = sutron_exchange(link, "?", reply);
  if (buffer.front() != '#' || buffer[size_t(capacity) + 1] != '#') return false;
  if (m.com.com_is_open(0)) return false;
  if (status != -1 && (status < 0 || status >= capacity)) return false;
  if (status >= 0 && sutron_prompt_position(reply) != status + 1) return false;
  if (m.goes.last_error_code < 0 || m.goes.last_error_code > 7) return false;

  // The readers take whatever came back.
  const std::string_view text(reply.data(), reply.size());
  const std::string_view answer = text.substr(0, size_t(std::max<int16_t>(status, 0)));
  GoesConfig g;
  BufferRoom room;
  read_sutron_status_reply(answer, g, room);
  read_sutron_slot_reply(answer, 1, g);
  int16_t h = 0, mi = 0, s = 0;
  const int32_t t = read_time_of_day(text, h, mi, s);
  return t == -1 || (t >= 0 && h >= 0 && h <= 23);
}

}  // namespace morb::fuzz
