// The simulator's models behind the in-memory port: what a model sends arrives
// with its delays, each piece after everything sent before it; a close drops what
// was still to come and is seen by the model as DTR dropping; the model's clock
// runs on the rig's host time.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_clock.hpp"
#include "support/sim_peer.hpp"

namespace morb::test {
namespace {

// The program's side of the port: each byte with the virtual time it came.
struct Arrivals : ReceiveSink {
  explicit Arrivals(FakeClock& c) : clock(c) {}
  void receive(uint8_t ch, uint8_t, int64_t) override { got.push_back({clock.monotonic_us(), char(ch)}); }
  void modem_change() override {}
  void lost(const std::string&) override {}
  std::string text() const {
    std::string s;
    for (const auto& a : got) s += a.ch;
    return s;
  }
  struct Byte {
    int64_t at_us;
    char ch;
  };
  FakeClock& clock;
  std::vector<Byte> got;
};

// Lets time pass a millisecond at a time, so that each byte comes at its own time.
void pass_ms(FakeClock& clock, int ms) {
  for (int i = 0; i < ms; ++i) clock.advance_ms(1);
}

void write(SimPeer& peer, const std::string& bytes) {
  for (char c : bytes) ASSERT_TRUE(peer.write(uint8_t(c)));
}

TEST(SimPeer, EachPieceComesItsDelayAfterThePieceBefore) {
  FakeClock clock;
  auto sim = SimPeer::attach(clock, {"--prompt-delay", "100", "--split-prompt", "700", "--answer-delay", "50"});
  Arrivals in(clock);
  std::string error;
  const int64_t opened = clock.monotonic_us();
  ASSERT_TRUE(sim->open(in, error)) << error;
  pass_ms(clock, 2000);
  ASSERT_EQ(in.text(), "\r\nCm" "d: \x11" "0");
  EXPECT_EQ(in.got.front().at_us - opened, 100000);
  EXPECT_EQ(in.got.back().at_us - opened, 800000);

  // The answer 50 ms after the carriage return, the prompt's halves after it.
  in.got.clear();
  const int64_t asked = clock.monotonic_us();
  write(*sim, "E1\r");
  pass_ms(clock, 2000);
  const std::string answer = "Transmitter enabled\r\n";
  ASSERT_EQ(in.text(), answer + "\r\nCm" "d: \x11" "0");
  EXPECT_EQ(in.got.front().at_us - asked, 50000);
  EXPECT_EQ(in.got[answer.size()].at_us - asked, 50000);
  EXPECT_EQ(in.got.back().at_us - asked, 750000);
  EXPECT_EQ(sim->log(), "E1\r");
  EXPECT_EQ(sim->events(), "open\n");
}

TEST(SimPeer, ACloseDropsWhatWasStillToComeAndAReopeningStartsAfresh) {
  FakeClock clock;
  auto sim = SimPeer::attach(clock, {"--split-prompt", "700"});
  Arrivals in(clock);
  std::string error;
  ASSERT_TRUE(sim->open(in, error)) << error;
  pass_ms(clock, 300);  // the prompt's first half is in, its second still to come
  EXPECT_EQ(in.text(), "\r\nCm");
  sim->close(false);
  EXPECT_EQ(sim->pending(), 0u);

  // Opened again at once: the old prompt's second half never comes.
  Arrivals again(clock);
  const int64_t reopened = clock.monotonic_us();
  ASSERT_TRUE(sim->open(again, error)) << error;
  pass_ms(clock, 2000);
  ASSERT_EQ(again.text(), "\r\nCm" "d: \x11" "0");
  EXPECT_EQ(again.got.front().at_us - reopened, 100000);
  EXPECT_EQ(sim->events(), "open\nclose\nopen\n");
}

TEST(SimPeer, TheModelsClockIsTheHostTimeWhichNoSettingOfThePcClockMoves) {
  FakeClock clock;  // 2026-12-31 12:00:00
  auto sim = SimPeer::attach(clock, {"--clock-offset", "3725"});
  Arrivals in(clock);
  std::string error;
  ASSERT_TRUE(sim->open(in, error)) << error;
  clock.set_utc(clock.utc_us() + 7200LL * 1000000);  // the PC clock two hours on
  pass_ms(clock, 500);
  in.got.clear();
  write(*sim, "G\r");
  pass_ms(clock, 100);
  EXPECT_EQ(in.text().substr(0, 10), "13:02:05\r\n");
  EXPECT_EQ(clock.offset_us(), 7200LL * 1000000);
}

TEST(SimPeer, OptionsItCanNotTakeAreRefused) {
  FakeClock clock;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--model", "other"}, {"--battery", "many"}, {"--slots", "/nonexistent/CFGOES.CFG"}, {"--clock-offset"}})
    EXPECT_THROW(SimPeer::attach(clock, args), std::invalid_argument) << args.at(0);
}

}  // namespace
}  // namespace morb::test
