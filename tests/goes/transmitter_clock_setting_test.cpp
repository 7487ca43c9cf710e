// The transmitter clock set on the second: on a paced line, the carriage return
// of the set-clock line (Sutron) or of "S" (Synergetics) is in at the second the
// line names, within one character time, from any fraction of a second the PC
// clock starts at; the bytes are those the set-ups always sent.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock_convert.hpp"
#include "base/transmission_log.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/sutron_status_answers.hpp"
#include "goes/synergetics_setup.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "program/morb.hpp"

namespace morb::test {
namespace {

struct Line {
  const char* frame;
  int16_t rate, parity, stop_bits, data_bits;
  int64_t char_us;
  const char* char_ms;
  const char* sutron_line_ms;  // "G14 05  7" and its CR
  const char* start_line_ms;   // "S" and its CR
};
// 1200 bit/s 8N1, as the ships' transmitters run, and 2400 bit/s 7E2 (11 bits).
constexpr Line kLines[] = {{"1200 8N1", 1200, 4, 1, 8, 8333, "8.333", "83.333", "16.667"},
                           {"2400 7E2", 2400, 0, 2, 7, 4583, "4.583", "45.833", "9.167"}};
constexpr int64_t kFractionsUs[] = {0, 300000, 700000, 950000};

void use_line(GoesRig& r, const Line& l, std::shared_ptr<MemoryPort> port) {
  GoesConfig& g = r.morb().goes;
  g.line_rate = l.rate;
  g.parity = l.parity;
  g.stop_bits = l.stop_bits;
  g.data_bits = l.data_bits;
  port->paced = true;
}

// PC clock (UTC us) at a monotonic time: no setting of the PC clock happens
// during a set-up, so the two move together.
int64_t pc_us(GoesRig& r, int64_t mono_us) {
  return mono_us + r.rig.clock.utc_us() - r.rig.clock.monotonic_us();
}

// The bytes written from the first occurrence of start up to and including the
// carriage return that ends them; empty when there is none.
std::vector<MemoryPort::Written> line_from(const MemoryPort& port, std::string_view start) {
  const std::string text = port.written_text();
  const size_t at = text.find(start);
  if (at == std::string::npos) return {};
  const size_t cr = text.find('\r', at);
  if (cr == std::string::npos) return {};
  return {port.written.begin() + long(at), port.written.begin() + long(cr) + 1};
}

std::string text_of(const std::vector<MemoryPort::Written>& w) {
  std::string s;
  for (const auto& x : w) s += char(x.ch);
  return s;
}

// The second (UTC s, on the PC clock's date) of a time of day hh mm ss in text at pos.
int64_t named_second(GoesRig& r, std::string_view text, size_t pos) {
  const int h = std::stoi(std::string(text.substr(pos, 2)));
  const int m = std::stoi(std::string(text.substr(pos + 3, 2)));
  const int s = std::stoi(std::string(text.substr(pos + 6, 2)));
  const int64_t midnight = r.rig.clock.utc_us() / 1000000 / 86400 * 86400;
  return midnight + h * 3600 + m * 60 + s;
}

std::string expected_log_text(std::string_view model, int64_t named_s, const Line& l, std::string_view line_ms,
                              std::string_view step) {
  BrokenDownTime t;
  seconds_to_utc(int32_t(named_s), t);
  return fmt::format("CLOCK {} source=PC named={:02}:{:02}:{:02} char_ms={} line_ms={} step={}", model, t.hour,
                     t.minute, t.second, l.char_ms, line_ms, step);
}

TEST(TransmitterClockOnTheSecond, SutronSetClockLineEndsAtTheSecondItNames) {
  for (const Line& l : kLines) {
    for (int64_t fraction : kFractionsUs) {
      const std::string legend = fmt::format("{} from 13:45:12 + {} us", l.frame, fraction);
      GoesRig r;
      use_line(r, l, r.peer->port);
      r.set_time_of_day(13, 45, 12, fraction);
      ASSERT_EQ(value_of(sutron_setup(r.link())), 0) << legend;

      const auto line = line_from(*r.peer->port, "G1");
      ASSERT_EQ(line.size(), 10u) << legend;
      const std::string text = text_of(line);
      const int64_t named_s = named_second(r, text, 1);
      BrokenDownTime named;
      seconds_to_utc(int32_t(named_s), named);
      EXPECT_EQ(text, sutron_clock_line(named.hour, named.minute, named.second) + "\r") << legend;
      EXPECT_GE(named.second, 1) << legend;
      EXPECT_LE(named.second, 57) << legend;
      // The carriage return is in at the start of the named second, give or take
      // one character; no byte waited on another (the line was sent in one go).
      const int64_t cr_in = pc_us(r, line.back().in_us);
      EXPECT_LE(std::abs(cr_in - named_s * 1000000), l.char_us) << legend << ": " << cr_in;
      EXPECT_EQ(line.back().left_us - line.front().left_us, 9 * l.char_us) << legend;
      // It went out in the first second the line could still reach once the
      // prompt was there: the line did not start before the prompt came.
      EXPECT_LT(pc_us(r, line.front().left_us), named_s * 1000000) << legend;
      EXPECT_GT(pc_us(r, line.front().left_us) + 1000000, named_s * 1000000) << legend;

      EXPECT_EQ(r.peer->commands.size(), 8u) << legend;
      EXPECT_EQ(r.peer->commands.at(3), text.substr(0, 9)) << legend;
      const std::string log_text = expected_log_text("Sutron", named_s, l, l.sutron_line_ms, "unknown");
      EXPECT_NE(r.trace().find(" " + log_text + "\r\n"), std::string::npos) << legend << "\n" << r.trace();
      const std::string log = r.rig.dir.read(std::string(kTransmissionLogName));
      EXPECT_NE(log.find(" " + log_text + "\n"), std::string::npos) << legend << "\n" << log;
    }
  }
}

TEST(TransmitterClockOnTheSecond, SynergeticsStartCommandEndsAtTheSecondOfTheClockLine) {
  for (const Line& l : kLines) {
    for (int64_t fraction : kFractionsUs) {
      const std::string legend = fmt::format("{} from 14:00:00 + {} us", l.frame, fraction);
      SynergeticsRig r;
      r.morb().console.listing.open(ChannelDevice::Screen);
      use_line(r, l, r.peer->port);
      r.set_time_of_day(14, 0, 0, fraction);
      ASSERT_EQ(value_of(synergetics_setup(r.link())), 0) << legend;

      const auto clock_line = line_from(*r.peer->port, "26 12 31 ");
      ASSERT_EQ(clock_line.size(), 20u) << legend;
      const int64_t named_s = named_second(r, text_of(clock_line), 9);
      const auto start = line_from(*r.peer->port, "S\r");
      ASSERT_EQ(text_of(start), "S\r") << legend;
      const int64_t cr_in = pc_us(r, start.back().in_us);
      EXPECT_LE(std::abs(cr_in - named_s * 1000000), l.char_us) << legend << ": " << cr_in;
      // "S" leaves on an idle line, after the clock line's answer.
      EXPECT_GT(start.front().left_us, clock_line.back().in_us) << legend;

      const std::string log_text = expected_log_text("Synergetics", named_s, l, l.start_line_ms, "unknown");
      EXPECT_NE(r.trace().find(" " + log_text + "\r\n"), std::string::npos) << legend << "\n" << r.trace();
      const std::string log = r.rig.dir.read(std::string(kTransmissionLogName));
      EXPECT_NE(log.find(" " + log_text + "\n"), std::string::npos) << legend << "\n" << log;
    }
  }
}

// The step of a setting: the PC minus transmitter clock as this run's status
// read found it; a PC clock set from the transmitter then agrees with it.
TEST(TransmitterClockOnTheSecond, TheStepIsWhatTheLastStatusReadFound) {
  struct Case {
    const char* legend;
    const char* transmitter_time;  // answered to "G"; PC 14:05:10 when asked, nullptr: no status read
    const char* step;
  } cases[] = {
      {"no status read in this run", nullptr, "step=unknown"},
      {"two seconds behind: the PC clock is not set from it", "14:05:08", "step=+2s"},
      {"one second ahead", "14:05:11", "step=-1s"},
      {"three behind: the PC clock takes the transmitter's time", "14:05:07", "step=+0s"},
  };
  for (const auto& c : cases) {
    GoesRig r;
    r.morb().console.listing.open(ChannelDevice::Screen);
    r.morb().goes.bathy_physical_buffer_size = 500;
    r.morb().goes.met_physical_buffer_size = 426;
    r.set_time_of_day(14, 5, 9);
    if (c.transmitter_time) {
      answer_status_reads(*r.peer, 480, 400);
      r.peer->answers["G"] = c.transmitter_time;
      int16_t difference = 0;
      ASSERT_EQ(value_of(goes_query_status(r.link(), difference)), 0) << c.legend;
      r.peer->answers.clear();
    }
    ASSERT_EQ(value_of(sutron_setup(r.link())), 0) << c.legend;
    const std::string log = r.rig.dir.read(std::string(kTransmissionLogName));
    EXPECT_NE(log.find(std::string(" ") + c.step + "\n"), std::string::npos) << c.legend << "\n" << log;
  }
}

}  // namespace
}  // namespace morb::test
