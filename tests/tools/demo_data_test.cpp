// The demonstration's sample observations (demo-data) in a station made by
// morb-config init, sent by the product's report steps against a scripted Sutron
// transmitter: selectors 0 to 3 each load a report of the right kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "commands.hpp"
#include "goes/sutron_peer.hpp"
#include "goes/sutron_status_answers.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "program/morb.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

struct DemoStation {
  DemoStation() {
    std::ostringstream out, err;
    // No GPS reading and slots that never transmit: nothing but the report runs.
    EXPECT_EQ(config::run({"init", "--force", rig.dir.path(), "xbtmet.data_dir=DATA\\", "system.gps_enabled=false",
                           "gps.kind=0", "system.message_delay_ms=500", "goes.line_rate=9600",
                           "bufrs.message_type=met", "bufrs.requested_drop=23", "bufrs.call_sign=DEMO1"},
                          out, err),
              0)
        << err.str();
    EXPECT_EQ(std::system((std::string(MORB_BINARY_DIR "/demo-data ") + rig.dir.path() + " >/dev/null").c_str()), 0);
    rig.clock.set_utc((1798675200LL + 14 * 3600 + 5 * 60 + 10) * 1000000);  // 2026-12-31 14:05:10
    test::answer_status_reads(*peer, 500, 426);
    rig.morb.com.plug(0x3F8, peer);
  }
  std::vector<std::string> loads() const {
    std::vector<std::string> out;
    for (const auto& c : peer->commands)
      if (c.rfind("L", 0) == 0) out.push_back(c);
    return out;
  }
  test::Rig rig;
  std::shared_ptr<test::SutronPeer> peer = std::make_shared<test::SutronPeer>(rig.clock);
};

TEST(DemoData, EverySelectorLoadsItsReport) {
  struct Case {
    const char* selector;
    std::string starts, ends;
    const char* keys;
  } cases[] = {
      {"1", "L2BBXX DEMO1 ", " ICE 12345", ""},
      {"0", "L2BBXX DEMO1 ", " ICE 12345", ""},
      {"2", "L1JJYY ", " DEMO1", ""},
      {"3", "L1KKXX ", " 30655 DEMO1", "\r"},  // the pause after the message is shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    DemoStation s;
    s.rig.keyboard.type(c.keys);
    EXPECT_EQ(run_driver(s.rig.morb, product_steps(), c.selector), 0);
    const auto loads = s.loads();
    ASSERT_EQ(loads.size(), 1u) << s.rig.screen.dump();
    EXPECT_EQ(loads[0].substr(0, c.starts.size()), c.starts) << loads[0];
    EXPECT_TRUE(loads[0].ends_with(c.ends)) << loads[0];
    EXPECT_EQ(s.rig.keyboard.left(), 0u);
  }
}

}  // namespace
}  // namespace morb
