/*
 * Checks the arithmetic that places GOES transmit slots and the guard that holds set-up back while
 * a slot is near. Times and intervals travel as HHMMSS decimal codes, while the comparisons run in
 * seconds of the day, so the coding helpers are tested first. The slot search and the
 * bring-forward function are then compared with worked cases and with a separately built list of
 * slots. The last part runs the guard on a whole rig in virtual time: each test sets the clock,
 * queues any answers, calls the guard once, then reads status, screen, stored times and time
 * slept.
 */
#include "goes/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/operator_io.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

// Gives the decimal code, not a count: 13:45:12 becomes 134512. Differences between such codes are
// not durations, since 1500 minus 1430 is 70 although only 30 seconds lie between them.
int32_t hms(int h, int m, int s) { return h * 10000 + m * 100 + s; }
// Real seconds since midnight, the form that can be added to an epoch time; 15:14:40 is 54880.
int32_t sod(int h, int m, int s) { return h * 3600 + m * 60 + s; }

TEST(ScheduleCoding, HhmmssAndSeconds) {
  const struct {
    int32_t hhmmss, seconds;
  } cases[] = {{0, 0}, {151500, 54900}, {235959, 86399}, {3000, 1800}, {240000, 86400}, {-1, -1}};
  // 240000 becomes 86400 and is not wrapped to 0, so a 24-hour interval keeps its full length. The
  // unset time -1 passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(hhmmss_to_seconds(c.hhmmss), c.seconds) << c.hhmmss;
  EXPECT_EQ(seconds_to_hhmmss(54900), 151500);
  EXPECT_EQ(seconds_to_hhmmss(86400 + 900), 1500);  // past midnight: the next day's time
  EXPECT_EQ(seconds_to_hhmmss(-1), 235959);
  // 15:15 in a three-hour series reduces to 00:15, which is 900 seconds.
  EXPECT_EQ(first_slot_of_day(151500, 30000), 900);
  EXPECT_EQ(first_slot_of_day(2000, 4500), 1200);  // 00:20 in a series of 00:45
}

// time is handed over by reference, and time_after is what the call must leave in it, whether or
// not a window is open.
struct SlotCase {
  const char* legend;
  int32_t time, interval, now;  // HHMMSS
  bool in_window;
  int32_t time_after;
};

TEST(TransmitSlotAt, WorkedExamplesAndWindowEnds) {
  // Both window ends are inclusive, from 30 seconds before a slot to 75 after. A series is
  // anchored to its first slot of the current day: 22:00 every 5 hours starts at 02:00, and after
  // 22:00 comes 27:00, shown as 03:00. For that reason a slot of the previous evening opens no
  // window after midnight.
  const SlotCase cases[] = {
      {"next slot 1 h 29 min 48 s away", 1500, 30000, hms(13, 45, 12), false, 151500},
      {"20 s before", 1500, 30000, hms(15, 14, 40), true, 151500},
      {"70 s after", 1500, 30000, hms(15, 16, 10), true, 151500},
      {"30 s before: first second of the window", 1500, 30000, hms(15, 14, 30), true, 151500},
      {"31 s before", 1500, 30000, hms(15, 14, 29), false, 151500},
      {"75 s after: last second of the window", 1500, 30000, hms(15, 16, 15), true, 151500},
      {"76 s after: the next slot", 1500, 30000, hms(15, 16, 16), false, 181500},
      {"midnight 10 s ahead", 0, 30000, hms(23, 59, 50), true, 0},
      {"first slot of the day 60 s past", 1500, 30000, hms(0, 16, 0), true, 1500},
      {"yesterday's evening slot does not count", 235900, 240000, hms(0, 0, 10), false, 235900},
      {"before the first slot: the first slot", 50000, 60000, hms(1, 0, 0), false, 50000},
      {"29 s before the first slot", 50000, 60000, hms(4, 59, 31), true, 50000},
      {"a later first time: the day's series", 211500, 30000, hms(1, 0, 0), false, 31500},
      {"past midnight the series goes on", 220000, 50000, hms(23, 0, 0), false, 30000},
      {"half-hour series", 1000, 3000, hms(12, 39, 40), true, 124000},
      {"45-minute series: the next day's first", 2000, 4500, hms(23, 59, 59), false, 2000},
      {"35-minute series runs on past midnight", 2000, 3500, hms(23, 59, 59), false, 1500},
      {"interval 0: no series", 123456, 0, hms(12, 34, 56), false, 123456},
      {"negative interval", 123456, -10000, hms(12, 34, 56), false, 123456},
  };
  for (const auto& c : cases) {
    int32_t t = c.time;
    const int32_t now = hhmmss_to_seconds(c.now);
    EXPECT_EQ(transmit_slot_at(now, t, c.interval), c.in_window) << c.legend;
    EXPECT_EQ(t, c.time_after) << c.legend;
  }
}

// The series walked slot by slot: the first slot as the coded arithmetic places it
// for whole hours (hours of T mod I, minutes and seconds of T), in seconds for any
// other interval; then every slot up to two days on.
std::vector<int32_t> walk_series(int32_t time, int32_t interval) {
  const int32_t step = hhmmss_to_seconds(interval);
  int32_t first = hhmmss_to_seconds(time) % step;
  // With whole hours, the remainder of the code touches only the hour digits: 101010 every 30000
  // leaves 11010, so the first slot is 01:10:10, or 4210 seconds.
  if (interval % 10000 == 0) first = (time % interval) / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
  std::vector<int32_t> slots;
  // Running past the second day means there is still a slot ahead of the last second of the first
  // day, even with a 24-hour step; the walk below indexes the list without a bounds check.
  for (int32_t s = first; s < 2 * kSecondsPerDay + step; s += step) slots.push_back(s);
  return slots;
}

const int32_t kTimes[] = {0, 1500, 2000, 4530, 101010, 123456, 211500, 235959};
// Five and seven hours do not divide the day, so their series shifts at midnight. The other
// intervals land on the same times every day.
const int32_t kIntervals[] = {1500, 2000, 3000, 4500, 13000, 10000, 30000, 50000, 70000, 120000, 240000};

TEST(TransmitSlotAt, AgreesWithAWalkOfTheSeriesAtEverySecond) {
  for (int32_t interval : kIntervals) {
    for (int32_t time : kTimes) {
      const std::vector<int32_t> slots = walk_series(time, interval);
      std::set<int32_t> announced;
      size_t next = 0;  // the first slot after now
      for (int32_t now = 0; now < kSecondsPerDay; ++now) {
        while (slots[next] <= now) ++next;
        // When next is 0 no slot of today has passed yet, and one from yesterday must not count.
        const bool past_in = next > 0 && now - slots[next - 1] <= 75;
        // A slot stays the announced one through its 75 seconds, and only then does the following
        // one take over.
        const int32_t want_slot = past_in ? slots[next - 1] : slots[next];
        // Starts again from the configured time each second, so no result leans on the one before.
        int32_t t = time;
        ASSERT_EQ(transmit_slot_at(now, t, interval), past_in || slots[next] - now <= 30)
            << time << " " << interval << " " << now;
        ASSERT_EQ(t, seconds_to_hhmmss(want_slot)) << time << " " << interval << " " << now;
        announced.insert(t);
      }
      // Over a day the guard announces every slot of the day's series, and
      // otherwise only the slot that follows the last one.
      const int32_t step = hhmmss_to_seconds(interval);
      for (int32_t s : slots) {
        if (s < kSecondsPerDay) {
          EXPECT_TRUE(announced.erase(seconds_to_hhmmss(s))) << time << " " << interval << " " << s;
        } else if (s < kSecondsPerDay + step) {
          // The erase is not checked here because this slot often repeats a time already removed:
          // 00:15 every 3 hours comes round to 00:15 again.
          announced.erase(seconds_to_hhmmss(s));
        }
      }
      EXPECT_TRUE(announced.empty()) << time << " " << interval;
    }
  }
}

// The set-up's coded arithmetic, for comparison on whole-hour intervals.
int32_t coded_up_to_date(int32_t now, int32_t time, int32_t interval) {
  if (interval <= 0) return time;
  // At 134512 with 1500 every 30000 this gives 120000 + 1500 = 121500, which is earlier than now,
  // so one interval is added: 151500. Only whole hours work, as minutes added in decimal code
  // would not carry at 60.
  int32_t t = now - now % interval + time % interval;
  if (t < now) t += interval;
  if (t >= 240000) t = t % interval;
  return t;
}

TEST(BringTransmitTimeUpToDate, SetUpExamples) {
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(13, 45, 12), 1500, 30000), 151500);
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(23, 59, 59), 3000, 10000), 3000);  // 24:30 reduced
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(15, 15, 0), 1500, 30000), 151500);  // not earlier: kept
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(13, 45, 12), 1500, 0), 1500);       // interval 0
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(13, 45, 12), -1, 0), -1);
  EXPECT_EQ(bring_transmit_time_up_to_date(hms(10, 20, 0), 1000, 3000), 104000);  // 00:10 every 30 min
}

// Unlike the slot search, this function takes now in HHMMSS and returns to the first slot of the
// day when none is left. For 21:15 every 5 hours, a time after 21:15 gives 01:15, not 02:15.
TEST(BringTransmitTimeUpToDate, FirstTimeOfTheSeriesNotEarlierThanNow) {
  for (int32_t interval : kIntervals) {
    for (int32_t time : kTimes) {
      const std::vector<int32_t> slots = walk_series(time, interval);
      for (int32_t now = 0; now < kSecondsPerDay; now += 7) {
        int32_t want = slots[0];  // none left today: the first of the day
        for (int32_t s : slots) {
          // A slot exactly at now still counts as not earlier.
          if (s >= now && s < kSecondsPerDay) {
            want = s;
            break;
          }
        }
        const int32_t got = bring_transmit_time_up_to_date(seconds_to_hhmmss(now), time, interval);
        ASSERT_EQ(got, seconds_to_hhmmss(want)) << time << " " << interval << " " << now;
        if (interval % 10000 == 0) {
          ASSERT_EQ(got, coded_up_to_date(seconds_to_hhmmss(now), time, interval)) << time << " " << interval;
        }
      }
    }
  }
}

// The guard on a whole program state.
class TransmitWindowWait : public ::testing::Test {
 protected:
  // The two series lie 15 minutes apart, so their windows cannot overlap and a test can make one
  // due without the other.
  void SetUp() override {
    m.goes.bathy().time = 1500;
    m.goes.bathy().interval = 30000;
    m.goes.met().time = 3000;
    m.goes.met().interval = 30000;
    m.system.word(6) = 2000;  // message_delay_ms
  }
  void at(int h, int mi, int s) {
    // Widened to 64 bits before the multiplication, as microseconds since 1970 overflow 32 bits.
    rig.clock.set_utc((int64_t(1798675200) + sod(h, mi, s)) * 1000000);  // 31 December 2026
  }
  // Each letter is followed by Enter, so "NN" answers two rounds of the question. The keys are
  // queued before the guard is called.
  void answer(const std::string& letters) {
    for (char c : letters) {
      rig.keyboard.type(std::string(1, c));
      rig.keyboard.press(keys::kEnter);
    }
  }
  // On a blank row the search finds nothing, and npos + 1 wraps to 0, so the whole text is erased
  // and an empty string comes back.
  std::string row(int r) {
    std::string text = rig.screen.row_text(r);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  test::Rig rig;
  // Must stay below rig, since members are initialised in the order they are declared.
  Morb& m = rig.morb;
  int16_t status = 99;
};

TEST_F(TransmitWindowWait, NothingDueReturnsAtOnceWithoutOutputAndBringsBothTimesForward) {
  at(13, 45, 12);
  const std::string before = rig.screen.dump();
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kNoTransmissionDue));
  EXPECT_EQ(rig.screen.dump(), before);
  EXPECT_EQ(m.goes.bathy().time, 151500);
  EXPECT_EQ(m.goes.met().time, 153000);
  EXPECT_EQ(rig.clock.slept_us, 0);
}

TEST_F(TransmitWindowWait, BathyDueShowsTheTimesAndAbortsOnYes) {
  at(15, 14, 40);
  answer("Y");
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kWindowAborted));
  EXPECT_EQ(row(2), "Waiting for completion of GOES transmission cycle.");
  EXPECT_EQ(rig.screen.row_text(2).substr(50, 6), "      ");  // five blanks written after it
  EXPECT_EQ(row(3), "Next Bathy transmission is at 15:15:00");
  // The met check did not run: its time is shown as it was.
  EXPECT_EQ(row(4), "Next Met   transmission is at 00:30:00");
  EXPECT_EQ(row(5), "Do you want to abort set up at this time.(Y/N)>Y");
  EXPECT_EQ(m.goes.met().time, 3000);
}

TEST_F(TransmitWindowWait, MetDueAfterMidnightWithAnUnsetBathyTime) {
  // Unset time and zero interval: bathy is never due, its time is left alone, and the guard goes
  // on to the met check.
  m.goes.bathy().time = -1;
  m.goes.bathy().interval = 0;
  m.goes.met().time = 0;
  at(23, 59, 50);
  answer("Y");
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kWindowAborted));
  EXPECT_EQ(row(3), "Next Bathy transmission is at XX:XX:XX");
  EXPECT_EQ(row(4), "Next Met   transmission is at 00:00:00");
}

TEST_F(TransmitWindowWait, NoKeepsWaitingOneMessageDelayPerRoundUntilTheWindowHasPassed) {
  m.system.word(6) = 30000;
  at(15, 15, 30);
  answer("NN");
  status = value_of(transmit_window_wait(rig.link));
  // Asked at 15:15:30 and 15:16:00; at 15:16:30 the window has passed.
  EXPECT_EQ(status, value_of(kNoTransmissionDue));
  EXPECT_EQ(rig.keyboard.left(), 0u);
  EXPECT_EQ(m.goes.bathy().time, 181500);
  EXPECT_EQ(m.goes.met().time, 153000);  // brought forward once bathy was clear
  // Two full delays make 60 seconds; the upper bound leaves room for key polling but not for a
  // third delay.
  EXPECT_GE(rig.clock.slept_us, int64_t(2) * 30000 * 1000);
  EXPECT_LT(rig.clock.slept_us, int64_t(3) * 30000 * 1000);
  EXPECT_EQ(row(10), "Do you want to abort set up at this time.(Y/N)>N");  // the second round
}

TEST_F(TransmitWindowWait, NoDelayChecksAgainAtOnce) {
  m.system.word(6) = 0;
  at(15, 14, 40);
  answer("NNY");
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kWindowAborted));
  EXPECT_EQ(rig.keyboard.left(), 0u);
  // Only the key polls of the three answers took time.
  EXPECT_LT(rig.clock.slept_us, int64_t(3) * 1000 * 1000);
}

// Without an operator the window is waited out, no question asked: one line
// says until when (the bathy slot 15:15:00, its window to 15:16:15 included).
TEST_F(TransmitWindowWait, WithoutAnOperatorWaitsTheWindowOutAndSaysUntilWhen) {
  m.console.unattended = true;
  at(15, 14, 40);
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kNoTransmissionDue));
  // From 15:14:40 to 15:16:16, one second beyond the last inclusive second of the window. The sum
  // is exact because no keys are polled.
  EXPECT_EQ(rig.clock.slept_us, int64_t(96) * 1000000);
  EXPECT_EQ(row(3), "Next Bathy transmission is at 15:15:00");
  EXPECT_EQ(row(5), "No operator: waiting until 15:16:16, the end of the transmit window.");
  EXPECT_EQ(rig.screen.dump().find("(Y/N)"), std::string::npos);
  EXPECT_EQ(m.goes.bathy().time, 181500);
}

// A met window past midnight: the wait is counted across it.
TEST_F(TransmitWindowWait, WithoutAnOperatorAMetWindowPastMidnight) {
  m.console.unattended = true;
  m.goes.bathy().time = -1;
  m.goes.bathy().interval = 0;
  m.goes.met().time = 0;
  at(23, 59, 50);
  status = value_of(transmit_window_wait(rig.link));
  EXPECT_EQ(status, value_of(kNoTransmissionDue));
  EXPECT_EQ(row(5), "No operator: waiting until 00:01:16, the end of the transmit window.");
  // 10 seconds to midnight and 76 after it. Subtracting times of day without allowing for the new
  // day would give a negative wait.
  EXPECT_EQ(rig.clock.slept_us, int64_t(86) * 1000000);
}

}  // namespace
}  // namespace morb
