#include "devices/station_lock.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "support/fake_clock.hpp"
#include "support/fakes.hpp"

namespace morb::test {
namespace {

TEST(StationLock, SecondRunIsToldAtOnceWhoHoldsTheStationThenGivesUpAtItsBound) {
  TempDir station;
  FakeClock clock;
  std::string error;
  bool busy = false;
  const std::string path = station.file(kStationLockName);
  std::optional<StationLock> first = StationLock::take(path, clock, 5000, "morb", error, busy);
  ASSERT_TRUE(first) << error;
  const std::string holder = "pid " + std::to_string(getpid()) + " (morb) since 2026-12-31 12:00:00 UTC";
  EXPECT_EQ(station.read(kStationLockName), holder + "\n");

  clock.advance_us(7 * 1000000);
  const int64_t before = clock.monotonic_us();
  std::vector<int64_t> told_at;
  EXPECT_FALSE(StationLock::take(path, clock, 5000, "morb 1", error, busy, [&](const std::string& h) {
    EXPECT_EQ(h, holder);
    told_at.push_back(clock.monotonic_us() - before);
  }));
  ASSERT_FALSE(told_at.empty());
  EXPECT_EQ(told_at.front(), 0) << "said before the wait, not after it";
  EXPECT_EQ(error, "another MORB is sending from this station (it holds " + path + "); nothing sent");
  EXPECT_TRUE(busy);
  EXPECT_GE(clock.monotonic_us() - before, 5000 * 1000);
  EXPECT_LT(clock.monotonic_us() - before, 5200 * 1000);
  EXPECT_EQ(station.read(kStationLockName), holder + "\n") << "the waiting run wrote nothing";

  // Once the first run ends, the station is free again and its file says so;
  // the next holder names itself.
  first.reset();
  EXPECT_EQ(station.read(kStationLockName), "");
  bool waited = false;
  std::optional<StationLock> next =
      StationLock::take(path, clock, 0, "morb 4", error, busy, [&](const std::string&) { waited = true; });
  ASSERT_TRUE(next) << error;
  EXPECT_FALSE(waited);
  EXPECT_EQ(station.read(kStationLockName),
            "pid " + std::to_string(getpid()) + " (morb 4) since 2026-12-31 12:00:12 UTC\n");
}

TEST(StationLock, AHolderThatWroteNoNameIsStillWaitedFor) {
  TempDir station;
  FakeClock clock;
  std::string error;
  bool busy = false;
  const std::string path = station.file(kStationLockName);
  std::optional<StationLock> first = StationLock::take(path, clock, 0, "morb", error, busy);
  ASSERT_TRUE(first) << error;
  station.write(kStationLockName, "");  // as an older MORB leaves it
  std::string told = "not told";
  EXPECT_FALSE(StationLock::take(path, clock, 300, "morb 1", error, busy, [&](const std::string& h) { told = h; }));
  EXPECT_EQ(told, "");
}

TEST(StationLock, PlantedLinkIsNotFollowed) {
  TempDir station;
  station.write("elsewhere", "");
  const std::string path = station.file(kStationLockName);
  ASSERT_EQ(symlink(station.file("elsewhere").c_str(), path.c_str()), 0);
  FakeClock clock;
  std::string error;
  bool busy = false;
  EXPECT_FALSE(StationLock::take(path, clock, 0, "morb 1", error, busy));
  EXPECT_NE(error.find("can not be opened"), std::string::npos) << error;
  EXPECT_FALSE(busy);
}

// A lock file that can not be opened is no other run: not busy, the line says why.
TEST(StationLock, ALockFileThatCanNotBeOpenedIsNotBusy) {
  TempDir station;
  const std::string path = station.file(kStationLockName);
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  FakeClock clock;
  std::string error;
  bool busy = true;
  bool waited = false;
  EXPECT_FALSE(StationLock::take(path, clock, 5000, "morb 1", error, busy, [&](const std::string&) { waited = true; }));
  EXPECT_FALSE(busy);
  EXPECT_FALSE(waited);
  EXPECT_EQ(error, "the station lock " + path + " can not be opened: Is a directory");
}

}  // namespace
}  // namespace morb::test
