#include "goes/goes_open_port.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"

namespace morb::test {
namespace {

TEST(GoesOpenPort, ProgramsTheLineOpensAndRaisesDtr) {
  GoesRig r;
  r.morb().goes.line_rate = 1200;
  r.morb().goes.parity = 1;  // odd
  r.morb().goes.stop_bits = 2;
  r.morb().goes.data_bits = 7;
  goes_open_port(r.link());
  const MemoryPort& port = *r.peer->port;
  EXPECT_TRUE(port.is_open);
  EXPECT_EQ(port.line.rate, 1200);
  EXPECT_EQ(port.line.parity(), LineSettings::kOdd);
  EXPECT_EQ(port.line.stop_bits(), 2);
  EXPECT_EQ(port.line.data_bits(), 7);
  EXPECT_TRUE(port.mcr & kMcrDtr);
  EXPECT_EQ(r.peer->dtr_rises, 1);
}

TEST(GoesOpenPort, AStillOpenPortIsClosedFirst) {
  GoesRig r;
  goes_open_port(r.link());
  goes_open_port(r.link());
  EXPECT_EQ(r.peer->port->opens, 2);
  EXPECT_EQ(r.peer->dtr_rises, 2) << "DTR dropped with the close in between";
  EXPECT_TRUE(r.morb().com.com_is_open(0));
}

TEST(GoesOpenPort, BoardChannelOnlyForPortOne) {
  struct Case {
    int16_t port, channel;
    int16_t base;
  } cases[] = {{1, 3, 0x300 + 2 * 8}, {1, 0, 0x2F8}, {0, 3, 0x3F8}};
  for (const auto& c : cases) {
    GoesRig r;
    r.morb().goes.port = c.port;
    r.morb().goes.board_channel = c.channel;
    r.morb().com.plug(uint16_t(c.base), r.peer);
    goes_open_port(r.link());
    EXPECT_EQ(r.morb().com.com_base(c.port), c.base) << c.port << " " << c.channel;
    EXPECT_TRUE(r.peer->port->is_open) << c.port << " " << c.channel;
  }
}

}  // namespace
}  // namespace morb::test
