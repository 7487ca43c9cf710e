// The rules by which a GPS reading may set the PC clock, and what it says when it
// does not: whole readings over the in-memory port in virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/line_helpers.hpp"
#include "gps/clock_judgement.hpp"
#include "gps/gps_reading.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::gga;
using test::kSecondUs;
using test::nmea;
using test::rmc;
using test::zda;

constexpr const char* kRmcName = "Receiver RMC   ZDA";

// The sentence from another talker (its two letters after "$"), checksum anew.
std::string from_talker(const std::string& sentence, std::string_view talker) {
  std::string body = sentence.substr(1, sentence.find('*') - 1);
  body.replace(0, 2, talker);
  return nmea(body);
}

// An RMC sentence with the fields NMEA 2.3 and 4.1 add (mode, navigational status).
std::string rmc_with(int64_t s, std::string_view added) {
  const std::string plain = rmc(s);
  return nmea(plain.substr(1, plain.find('*') - 1) + "," + std::string(added));
}

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

TEST(GpsTalkers, AnyTwoLetterTalkerSetsTheClockAMakersOwnSentenceDoesNot) {
  const struct {
    const char* talker;
    bool sets;
  } cases[] = {{"GP", true}, {"GN", true}, {"GL", true}, {"GA", true}, {"GB", true},
               {"BD", true}, {"IN", true}, {"PG", false}, {"gn", false}, {"G1", false}};
  for (const auto& c : cases) {
    GpsRig r(2, kRmcName);
    const int64_t pc = r.pc_s();
    r.feed(12, -20, [&](int64_t s) {
      return std::vector<std::string>{from_talker(rmc(s), c.talker), from_talker(zda(s), c.talker)};
    });
    const int16_t status = r.read(kGpsQuiet);
    EXPECT_EQ(status, c.sets ? 0 : value_of(kGpsNotSet)) << c.talker;  // no RMC among 10
    if (c.sets) {
      EXPECT_EQ(r.pc_s(), pc + 20) << c.talker;
    }
    EXPECT_EQ(r.clock().set_count > 0, c.sets) << c.talker;
  }
}

TEST(GpsRmcFields, ModeAndNavigationalStatusDecideTheFix) {
  const struct {
    const char* added;
    bool sets;
  } cases[] = {{"A", true},    {"D", true},    {"P", true},   {"R", true},  {"F", true},
               {"A,S", true},  {"D,C", true},  {"N", false},  {"E", false}, {"M", false},
               {"S", false},   {"A,V", false}, {"", true}};
  for (const auto& c : cases) {
    GpsRig r(7, "Receiver RMC");
    const int64_t pc = r.pc_s();
    r.feed(2, -20, [&](int64_t s) { return std::vector<std::string>{rmc_with(s, c.added)}; });
    r.read(kGpsQuiet);
    EXPECT_EQ(r.pc_s(), c.sets ? pc + 20 : pc) << c.added;
    EXPECT_EQ(r.morb().gps_state.fix, c.sets ? 1 : 0) << c.added;
  }
}

// Each way a reading ends without setting the clock: the status, and the lines
// that say why, on the screen (rows 11 and 12, then a key) and in the trace.
TEST(GpsNotSet, EveryReasonIsSaidOnTheScreenAndInTheTrace) {
  using Sentences = std::vector<std::string>;
  struct Case {
    const char* legend;
    int16_t kind;
    const char* name;
    int64_t lag_s;  // the receiver behind the PC clock
    std::function<Sentences(int64_t)> make;
    int16_t status;
    std::string line1, line2;
    bool refuse = false;
    bool midnight = false;
  };
  const std::vector<Case> cases = {
      {"no fix", 7, "Receiver GGA", 0, [](int64_t s) { return Sentences{gga(s, 0)}; }, value_of(kGpsNotSet),
       "PC clock not set: the receiver has no usable fix.", ""},
      {"no wanted sentence", 7, "Receiver RMC", 0,
       [](int64_t s) { return Sentences{gga(s), "$GPGSV,1,1,00*79", "$SDDBT,1.0,f,0.3,M,0.2,F*37"}; },
       value_of(kGpsNotSet), "PC clock not set: no RMC sentence among the 10 read.", "Seen: GPGGA GPGSV SDDBT"},
      {"near midnight", 2, kRmcName, -10, [](int64_t s) { return Sentences{rmc(s), zda(s)}; },
       value_of(kGpsNotSet), "PC clock not set: within two minutes of midnight (23:58 to 00:02).", "", false, true},
      {"refused", 2, kRmcName, -10, [](int64_t s) { return Sentences{rmc(s), zda(s)}; }, value_of(kGpsNotSet),
       "PC clock not set: the system refused to set it.", "refused by test", true},
      {"RMC and ZDA disagree", 2, kRmcName, 0, [](int64_t s) { return Sentences{rmc(s - 3600), zda(s)}; },
       value_of(kGpsNotSet), "PC clock not set: the RMC and ZDA times of one reading disagree.",
       "RMC 11:00:00  ZDA 12:00:00  difference -3600 s"},
      {"GGA and ZDA disagree", 2, "Receiver GGA   ZDA", 0,
       [](int64_t s) { return Sentences{gga(s + 3), zda(s)}; }, value_of(kGpsNotSet),
       "PC clock not set: the GGA and ZDA times of one reading disagree.",
       "GGA 12:00:03  ZDA 12:00:00  difference 3 s"},
      {"unreadable ZDA", 2, kRmcName, 0, [](int64_t s) { return Sentences{rmc(s), "$GPZDA,1200*41"}; },
       14, "PC clock not set: a ZDA sentence could not be read.", ""},
      {"silent", 2, kRmcName, 0, [](int64_t) { return Sentences{}; }, kLineTimeout,
       "PC clock not set: the receiver is silent.", ""},
      {"kind 5", 5, kRmcName, 0, [](int64_t s) { return Sentences{rmc(s)}; }, value_of(kGpsNotSet),
       "PC clock not set: receiver kind 5 reads nothing.", ""},
  };
  for (const auto& c : cases) {
    for (int16_t mode : {kGpsInteractive, kGpsQuiet}) {
      GpsRig r(c.kind, c.name);
      if (c.midnight) {
        r.clock().set_utc((test::kDayStartS + 23 * 3600 + 59 * 60) * kSecondUs);
        r.clock().set_count = 0;
      }
      r.clock().refuse_set = c.refuse;
      r.morb().console.trace.open(ChannelDevice::Printer);
      r.feed(12, c.lag_s, c.make);
      r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 60 * kSecondUs);
      EXPECT_EQ(r.read(mode), c.status) << c.legend;
      EXPECT_EQ(r.morb().gps_state.clock_set, false) << c.legend;
      if (mode == kGpsInteractive) {
        EXPECT_EQ(trimmed(r.row(11)), c.line1) << c.legend;
        // The key prompt under the lines (under the failure text of row 9 after a silence).
        const std::string prompt = c.status == kLineTimeout ? "" : "Hit any key to continue>";
        EXPECT_EQ(trimmed(r.row(12)), c.line2.empty() ? prompt : c.line2) << c.legend;
        EXPECT_EQ(r.rig.keyboard.left(), 0u) << c.legend << ": no key wait";
        EXPECT_EQ(r.rig.printer.output, "") << c.legend;
      } else {
        EXPECT_EQ(trimmed(r.row(11)), "") << c.legend;
        std::string trace = " GPS: " + c.line1 + "\r\n";
        if (!c.line2.empty()) trace += " GPS: " + c.line2 + "\r\n";
        EXPECT_EQ(r.rig.printer.output, trace) << c.legend;
      }
    }
  }
}

TEST(GpsEscape, EscInTheRmcReadEndsTheReadingWithoutTheZdaRead) {
  GpsRig r(2, kRmcName);
  r.feed(60, 600, [](int64_t s) { return std::vector<std::string>{rmc(s), zda(s)}; });
  const int64_t start = r.clock().monotonic_us();
  // After the first attempt, in the second attempt's RMC read.
  r.press_esc_at(start + 1 * kSecondUs + 50000);
  r.rig.keyboard.press('x', false, start + 30 * kSecondUs);
  EXPECT_EQ(r.read(kGpsInteractive), kLineEscape);
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.row(9).substr(0, 42), "GPS failed, is not tracking or user abort.");
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the reading was ended with ESC.");
  // Why the attempts went on: the receiver ten minutes behind.
  EXPECT_NE(r.row(12).find("difference -600 s"), std::string::npos) << r.row(12);
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

TEST(GpsSteps, AStepOfMoreThanFiveMinutesAheadWaitsForAConfirmingReading) {
  const struct {
    const char* legend;
    std::vector<int64_t> ahead_s;  // the receiver ahead of the PC clock, second by second
    int64_t set_by;                // the PC clock moved by this much; 0: not set
  } cases[] = {
      {"200 s at once", {200, 200, 200}, 200},
      {"an hour, confirmed by the next second", {3600, 3600, 3600}, 3601},
      {"a year, confirmed", {31536000, 31536000}, 31536001},
      {"random times until two agree", {5000, 90000, 7200, 7200, 7200}, 7200 + 3},
      {"never twice the same", {5000, 90000, 7200, 400000, 9000, 12345}, 0},
  };
  for (const auto& c : cases) {
    GpsRig r(7, "Receiver RMC");
    const int64_t pc = r.pc_s();
    const int64_t now = r.clock().monotonic_us();
    for (size_t k = 0; k < c.ahead_s.size(); ++k)
      r.send(now + 100000 + int64_t(k) * kSecondUs, {rmc(pc + int64_t(k) + c.ahead_s[k])});
    const int16_t status = r.read(kGpsQuiet);
    if (c.set_by != 0) {
      EXPECT_EQ(status, 0) << c.legend;
      EXPECT_EQ(r.morb().clock_record.work_seconds, pc + c.set_by) << c.legend;
    } else {
      EXPECT_EQ(status, kLineTimeout) << c.legend;  // it fell silent, still unconfirmed
      EXPECT_EQ(r.clock().set_count, 0) << c.legend;
    }
  }
}

TEST(GpsSteps, QuietlyAnUnconfirmedStepIsGivenUpAfterFiveMinutesAndSaid) {
  GpsRig r(7, "Receiver RMC");
  r.morb().console.trace.open(ChannelDevice::Printer);
  const int64_t pc = r.pc_s();
  const int64_t now = r.clock().monotonic_us();
  for (int k = 0; k < 400; ++k) r.send(now + 100000 + k * kSecondUs, {rmc(pc + k + 5000 + (k % 2) * 100)});
  EXPECT_EQ(r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_NE(r.rig.printer.output.find(" GPS: PC clock not set: the step ahead was not confirmed by a second reading."),
            std::string::npos)
      << r.rig.printer.output;
}

TEST(GpsSteps, ADateWholeWeekNumberPeriodsBackIsCorrectedAndSaidSo) {
  const struct {
    const char* legend;
    int16_t kind;
    const char* name;
    int64_t back_s;  // the receiver behind the PC clock
    bool corrected;
    int64_t set_by;  // the PC clock moved by this much
    const char* line;
  } cases[] = {
      {"1024 weeks, RMC", 7, "Receiver RMC", kGpsWeekPeriodS - 20, true, 20,
       "Week roll-over: receiver date 2007-05-17 taken as 2026-12-31 (1024 weeks on)."},
      {"1024 weeks, RMC and ZDA", 2, kRmcName, kGpsWeekPeriodS - 20, true, 20,
       "Week roll-over: receiver date 2007-05-17 taken as 2026-12-31 (1024 weeks on)."},
      {"2048 weeks", 7, "Receiver RMC", 2 * kGpsWeekPeriodS + 100, true, -100,
       "Week roll-over: receiver date 1987-10-01 taken as 2026-12-31 (2048 weeks on)."},
      {"1024 weeks and ten minutes", 7, "Receiver RMC", kGpsWeekPeriodS + 600, false, 0, ""},
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind, c.name);
    const int64_t pc = r.pc_s();
    r.feed(15, c.back_s, [](int64_t s) { return std::vector<std::string>{rmc(s), zda(s)}; });
    r.rig.keyboard.press(27, false, r.clock().monotonic_us() + 10 * kSecondUs);
    r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 20 * kSecondUs);
    const int16_t status = r.read(kGpsInteractive);
    if (c.corrected) {
      EXPECT_EQ(status, 0) << c.legend;
      EXPECT_EQ(r.morb().clock_record.work_seconds, pc + c.set_by) << c.legend;
      EXPECT_EQ(trimmed(r.row(11)), c.line) << c.legend;
      EXPECT_EQ(r.row(7).substr(64, 12), "PC clock SET") << c.legend;
    } else {
      EXPECT_EQ(status, kLineEscape) << c.legend;
      EXPECT_EQ(r.clock().set_count, 0) << c.legend;
      EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the reading was ended with ESC.") << c.legend;
      EXPECT_NE(r.row(12).find("difference -"), std::string::npos) << r.row(12);
    }
  }
}

TEST(GpsClockJudgement, StepsRolloversAndConfirmations) {
  const int64_t pc = test::kDayStartS;
  EXPECT_EQ(judge_step(pc - 300, pc), Step::kTake);
  EXPECT_EQ(judge_step(pc - 301, pc), Step::kBehind);
  EXPECT_EQ(judge_step(pc + 300, pc), Step::kTake);
  EXPECT_EQ(judge_step(pc + 301, pc), Step::kConfirm);
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS + 300, pc), pc + 300);
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS - 300, pc), pc - 300);
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS - 301, pc), std::nullopt);
  EXPECT_EQ(week_rollover_corrected(pc - 3 * kGpsWeekPeriodS, pc), pc);
  EXPECT_EQ(week_rollover_corrected(pc - 1000, pc), std::nullopt);
  EXPECT_EQ(week_rollover_corrected(pc + kGpsWeekPeriodS, pc), std::nullopt);
  EXPECT_TRUE(confirms({pc + 5000, 0}, {pc + 5010, 10 * kSecondUs}));
  EXPECT_TRUE(confirms({pc + 5000, 0}, {pc + 5012, 10 * kSecondUs}));
  EXPECT_FALSE(confirms({pc + 5000, 0}, {pc + 5013, 10 * kSecondUs}));
  EXPECT_FALSE(confirms({pc + 5000, 0}, {pc + 5007, 10 * kSecondUs}));
  EXPECT_EQ(time_of_day_difference(pc + 86399, pc), -1);
  EXPECT_EQ(time_of_day_difference(pc, pc + 86399), 1);
  EXPECT_EQ(time_of_day_difference(pc + 3600, pc), 3600);
}

}  // namespace
}  // namespace morb
