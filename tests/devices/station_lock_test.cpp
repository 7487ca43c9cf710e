#include "devices/station_lock.hpp"

#include <gtest/gtest.h>

#include "support/fake_clock.hpp"
#include "support/fakes.hpp"

namespace morb::test {
namespace {

TEST(StationLock, SecondRunWaitsItsBoundThenSaysWhoHoldsTheStation) {
  TempDir station;
  FakeClock clock;
  std::string error;
  const std::string path = station.file(kStationLockName);
  std::optional<StationLock> first = StationLock::take(path, clock, 5000, error);
  ASSERT_TRUE(first) << error;
  const int64_t before = clock.monotonic_us();
  EXPECT_FALSE(StationLock::take(path, clock, 5000, error));
  EXPECT_EQ(error, "another MORB is sending from this station (it holds " + path + "); nothing sent");
  EXPECT_GE(clock.monotonic_us() - before, 5000 * 1000);
  EXPECT_LT(clock.monotonic_us() - before, 5200 * 1000);
  // Once the first run ends, the station is free again.
  first.reset();
  EXPECT_TRUE(StationLock::take(path, clock, 0, error));
}

TEST(StationLock, PlantedLinkIsNotFollowed) {
  TempDir station;
  station.write("elsewhere", "");
  const std::string path = station.file(kStationLockName);
  ASSERT_EQ(symlink(station.file("elsewhere").c_str(), path.c_str()), 0);
  FakeClock clock;
  std::string error;
  EXPECT_FALSE(StationLock::take(path, clock, 0, error));
  EXPECT_NE(error.find("can not be opened"), std::string::npos) << error;
}

}  // namespace
}  // namespace morb::test
