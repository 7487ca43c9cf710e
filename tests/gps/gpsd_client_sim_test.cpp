// The gpsd client against a real gpsd fed with a real receiver log (gps-sim
// --replay on a pseudo-terminal): the plain fix it gives is the log's; and
// against a fake gpsd that sends the timing reports a pulse would bring.
#include "devices/gpsd_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fake_gpsd.hpp"
#include "support/gps_logs.hpp"
#include "support/gpsd_process.hpp"
#include "support/sim_process.hpp"

namespace morb {
namespace {

using Clock = std::chrono::steady_clock;

TEST(GpsdClient, GivesTheFixOfTheReceiverGpsdReads) {
  // A B&G chart plotter under way on the IJsselmeer, 2018-08-20 from 09:47:36 UTC;
  // its GGA says 12 satellites.
  test::SimProcess sim("gps-sim", {"--replay", test::gps_log("bundg_zeus_9.log").string()});
  test::GpsdProcess gpsd(sim.tty());
  if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
  const auto client = make_gpsd_client("localhost", std::to_string(gpsd.port()));
  ASSERT_TRUE(client->open()) << client->error_text();
  GpsdFix fix, last;
  int fixes = 0, with_satellites = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(8);
  while (Clock::now() < give_up && fixes < 3) {
    const GpsdSource::Poll p = client->poll(fix);
    ASSERT_NE(p, GpsdSource::Poll::Lost) << client->error_text();
    if (p == GpsdSource::Poll::Fix && fix.has_time && fix.mode >= 2) {
      ++fixes;
      with_satellites += fix.satellites == 12;
      last = fix;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(fixes, 1) << "no fix from gpsd within 8 s";
  EXPECT_GE(last.utc_us / 1000000, 1534758456);  // 2018-08-20 09:47:36
  EXPECT_LE(last.utc_us / 1000000, 1534758480);  // 09:48:00, the end of the excerpt
  EXPECT_TRUE(last.has_position);
  EXPECT_NEAR(last.latitude, 52.85, 0.01);
  EXPECT_NEAR(last.longitude, 5.313, 0.01);
  EXPECT_GT(with_satellites, 0);
  client->close();
  EXPECT_FALSE(client->is_open());
  EXPECT_EQ(client->poll(fix), GpsdSource::Poll::Lost);
}

// The watch asks for timing reports; each kind's newest is kept, to the
// microsecond, and none of them counts as a fix.
TEST(GpsdClient, KeepsTheNewestTimeOffsetAndPulseApartFromTheFix) {
  using test::FakeGpsd;
  constexpr int64_t kS = 1000000;
  const int64_t r = 1798718400 * kS;  // 2026-12-31 12:00:00
  auto timing = [](const char* cls, int64_t real_us, int64_t clock_us) {
    return [=](int64_t) { return FakeGpsd::timing(cls, real_us, clock_us); };
  };
  FakeGpsd gpsd({{100000, timing("PPS", r, r + 123457)},
                 {150000, timing("TOFF", r, r + 345679)},
                 {200000, timing("PPS", r + kS, r + kS + 123001)},
                 // A report of another class between: the pulse stays what it was.
                 {220000,
                  [](int64_t) {
                    return std::string(R"({"class":"SKY","device":"/dev/ttyS0","satellites":[)"
                                       R"({"PRN":3,"el":52,"az":163,"ss":32,"used":true}]})");
                  }},
                 {250000, [=](int64_t) { return FakeGpsd::tpv(r + kS + 250000); }},
                 {300000, timing("TOFF", r + kS, r + kS + 345002)}});
  const auto client = make_gpsd_client("127.0.0.1", std::to_string(gpsd.port()));
  ASSERT_TRUE(client->open()) << client->error_text();
  GpsdFix fix;
  int fixes = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < give_up && gpsd.sent() < 6) {
    GpsdFix got;
    const GpsdSource::Poll p = client->poll(got);
    ASSERT_NE(p, GpsdSource::Poll::Lost) << client->error_text();
    if (p == GpsdSource::Poll::Fix) {
      ++fixes;
      fix = got;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  GpsdFix after;
  client->poll(after);  // the last report read
  EXPECT_NE(gpsd.watch_request().find(R"("pps":true)"), std::string::npos) << gpsd.watch_request();
  EXPECT_EQ(fixes, 1);
  EXPECT_EQ(fix.mode, 3);
  EXPECT_EQ(fix.utc_us, r + kS + 250000);
  const auto pps = client->time_offset(GpsdTimeOffset::Kind::Pps);
  const auto toff = client->time_offset(GpsdTimeOffset::Kind::Toff);
  ASSERT_TRUE(pps && toff);
  EXPECT_EQ(pps->real_us, r + kS);
  EXPECT_EQ(pps->clock_us, r + kS + 123001);
  EXPECT_EQ(toff->real_us, r + kS);
  EXPECT_EQ(toff->clock_us, r + kS + 345002);
  // The system clock the stamps are read by.
  const int64_t system_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(double(client->system_utc_us()), double(system_us), 1000.0);
  client->close();
}

TEST(GpsdClient, AGpsdThatIsNotThereIsNamedInTheError) {
  // The port of a gpsd that has ended: nobody listens there.
  int port = 0;
  {
    test::SimProcess sim("gps-sim", {"--silent"});
    test::GpsdProcess gpsd(sim.tty());
    if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
    port = gpsd.port();
  }
  const auto client = make_gpsd_client("localhost", std::to_string(port));
  EXPECT_FALSE(client->open());
  EXPECT_FALSE(client->is_open());
  EXPECT_EQ(client->error_text().find("gpsd at localhost:" + std::to_string(port) + ": "), 0u) << client->error_text();
}

}  // namespace
}  // namespace morb
