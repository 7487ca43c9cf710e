// The simulators on a busy machine: a port closed and opened again before the
// simulator has taken in the close still gets its answers.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "support/raw_terminal.hpp"
#include "support/sim_process.hpp"

namespace morb::test {
namespace {

TEST(ReopenedPortSimulator, AnswerToTheNewOpeningIsNotDropped) {
  SimProcess sim("goes-sim", {"--model", "synergetics"});
  RawTerminal::SteadyClock::time_point first, last;
  auto term = std::make_unique<RawTerminal>(sim.tty());
  ASSERT_TRUE(term->ok());
  term->write_all("\r");
  ASSERT_NE(term->read_until("[R]>", 1, first, last).find("[R]>"), std::string::npos);
  // The simulator is held while the port is closed, opened again and written to,
  // so it sees the close, the opening and the carriage return all at once.
  ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
  term.reset();
  term = std::make_unique<RawTerminal>(sim.tty());
  ASSERT_TRUE(term->ok());
  term->write_all("\r");
  ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
  const std::string answer = term->read_until("[R]>", 1, first, last);
  EXPECT_NE(answer.find("[R]>"), std::string::npos) << answer;
}

}  // namespace
}  // namespace morb::test
