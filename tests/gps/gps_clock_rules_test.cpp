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

// The place of the names in this string matters: RMC stands at characters 10 to 12 and ZDA at 16
// to 18, so the run of blanks between them must keep its length.
constexpr const char* kRmcName = "Receiver RMC   ZDA";

// The sentence from another talker (its two letters after "$"), checksum anew.
std::string from_talker(const std::string& sentence, std::string_view talker) {
  // Keeps what stands between "$" and "*": with the star at index n, that is the n - 1 characters
  // from index 1. nmea() then frames the changed body again.
  std::string body = sentence.substr(1, sentence.find('*') - 1);
  body.replace(0, 2, talker);
  return nmea(body);
}

// An RMC sentence with the fields NMEA 2.3 and 4.1 add (mode, navigational status).
std::string rmc_with(int64_t s, std::string_view added) {
  const std::string plain = rmc(s);
  // The comma goes in even when the added text is empty, so "" gives a mode field that is present
  // but blank, not an RMC that ends one field earlier.
  return nmea(plain.substr(1, plain.find('*') - 1) + "," + std::string(added));
}

// On an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
// erased. The checks that compare a row with "" depend on this.
std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

// The sentence with its checksum one off, as line noise leaves it.
std::string with_bad_checksum(std::string sentence) {
  char& last = sentence.back();
  // The built sentences carry no line end, so the last character is a checksum digit. A 0 becomes
  // 1 and every other digit becomes 0, so the result differs from the right one whatever it was.
  last = last == '0' ? '1' : '0';
  return sentence;
}

// A ZDA with its time but empty date fields.
std::string zda_without_date(int64_t s) {
  const std::string whole = zda(s);
  // With the first comma at index 6 this takes 12 characters from index 1, "GPZDA," and hhmmss,
  // and drops any fraction. The five commas then leave day, month, year and both zone fields empty
  // under a good checksum.
  return nmea(whole.substr(1, whole.find(',', 1) + 6) + ",,,,,");
}

// "PG" makes the address PGRMC, which opens with the P of makers' own sentences. "gn" and "G1"
// show that both talker characters must be capital letters.
TEST(GpsTalkers, AnyTwoLetterTalkerSetsTheClockAMakersOwnSentenceDoesNot) {
  const struct {
    const char* talker;
    bool sets;
  } cases[] = {{"GP", true}, {"GN", true}, {"GL", true}, {"GA", true}, {"GB", true},
               {"BD", true}, {"IN", true}, {"PG", false}, {"gn", false}, {"G1", false}};
  for (const auto& c : cases) {
    GpsRig r(2, kRmcName);
    const int64_t pc = r.pc_s();
    // The lag counts how far the receiver is behind the PC clock, so -20 puts it 20 s ahead.
    // Seventy seconds of sentences outlast the minute of a quiet reading, so a talker that is not
    // accepted fails by the limit and not for want of input.
    r.feed(70, -20, [&](int64_t s) {
      return std::vector<std::string>{from_talker(rmc(s), c.talker), from_talker(zda(s), c.talker)};
    });
    const int16_t status = r.read(kGpsQuiet);
    EXPECT_EQ(status, c.sets ? 0 : value_of(kGpsNotSet)) << c.talker;  // nothing read until the limit
    if (c.sets) {
      // pc was taken before the reading, so this also shows that the first second was enough:
      // waiting for later ones would give pc + 21 or more.
      EXPECT_EQ(r.pc_s(), pc + 20) << c.talker;
    }
    EXPECT_EQ(r.clock().set_count > 0, c.sets) << c.talker;
  }
}

// The mode letter alone decides here. A blank mode counts as a fix, while N, E, M and S do not,
// even though the rest of the sentence is the same in every case.
TEST(GpsRmcFields, ModeAndNavigationalStatusDecideTheFix) {
  const struct {
    const char* added;
    bool sets;
  } cases[] = {{"A", true},   {"D", true},   {"P", true},  {"R", true},  {"F", true},
               {"A,S", true}, {"D,C", true}, {"N", false}, {"E", false}, {"M", false},
               {"S", false},  {"", true},
               // The navigational status says nothing of the fix: many receivers always send "V".
               {"A,V", true}, {"D,V", true}, {"N,V", false}};
  for (const auto& c : cases) {
    GpsRig r(7, "Receiver RMC");
    const int64_t pc = r.pc_s();
    r.feed(3, -20, [&](int64_t s) { return std::vector<std::string>{rmc_with(s, c.added)}; });
    r.read(kGpsQuiet);
    EXPECT_EQ(r.clock().set_count > 0, c.sets) << c.added;
    if (c.sets) {
      EXPECT_EQ(r.pc_s(), pc + 20) << c.added;
    }
    // RMC has no quality number, so each accepted mode is recorded as 1, D and R included. A GGA
    // reading records its own quality instead.
    EXPECT_EQ(r.morb().gps_state.fix, c.sets ? 1 : 0) << c.added;
  }
}

TEST(GpsFixQuality, GgaQualitiesOfASatelliteFixSetTheClockDeadReckoningAndSimulationDoNot) {
  for (int quality = 0; quality <= 8; ++quality) {
    GpsRig r(7, "Receiver GGA");
    const int64_t pc = r.pc_s();
    // GGA carries a time of day but no date, and this receiver names no other sentence. The clock
    // still lands on pc + 20, so the day has to come from the PC clock itself.
    r.feed(3, -20, [&](int64_t s) { return std::vector<std::string>{gga(s, quality)}; });
    r.read(kGpsQuiet);
    // The loop runs one past each end of the accepted range: 0 is no fix, and 6, 7 and 8 are
    // estimated, manual and simulated positions. A refused quality leaves the recorded fix at 0,
    // not at the number received.
    const bool sets = quality >= 1 && quality <= 5;
    EXPECT_EQ(r.clock().set_count > 0, sets) << quality;
    if (sets) {
      EXPECT_EQ(r.pc_s(), pc + 20) << quality;
    }
    EXPECT_EQ(r.morb().gps_state.fix, sets ? quality : 0) << quality;
  }
}

// Each way a reading ends without setting the clock: the status, and the lines
// that say why, on the screen (rows 11 and 12, then a key) and in the trace.
TEST(GpsNotSet, EveryReasonIsSaidOnTheScreenAndInTheTrace) {
  using Sentences = std::vector<std::string>;
  // One reading and what it must leave behind. make builds the sentences for one receiver second
  // s; line1 and line2 are given without the " GPS: " prefix of the trace, and an empty line2
  // means that no second line is written.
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
  // Most cases end in kGpsNotSet, but silence gives kLineTimeout and an unreadable ZDA gives that
  // sentence's length. The length is the same for every second, so second 0 serves to work it out:
  // 21 characters. The disagreeing dates come from a ZDA 86400 s later, which has the same time of
  // day on the next date.
  const std::vector<Case> cases = {
      {"no fix", 7, "Receiver GGA", 0, [](int64_t s) { return Sentences{gga(s, 0)}; }, value_of(kGpsNotSet),
       "PC clock not set: the receiver has no usable fix.", ""},
      {"no date where one is named", 7, "Receiver RMC", 0,
       [](int64_t s) { return Sentences{gga(s), "$GPGSV,1,1,00*79", "$SDDBT,1.0,f,0.3,M,0.2,F*37"}; },
       value_of(kGpsNotSet), "PC clock not set: no RMC or ZDA sentence gives the date.", ""},
      {"no fix in what it sends", 2, kRmcName, 0, [](int64_t s) { return Sentences{zda(s), "$GPGSV,1,1,00*79"}; },
       value_of(kGpsNotSet), "PC clock not set: no RMC, GGA or GNS sentence gives the fix.", ""},
      {"line noise", 7, "Receiver GGA", 0, [](int64_t s) { return Sentences{with_bad_checksum(gga(s))}; },
       value_of(kGpsNotSet), "PC clock not set: no time-bearing sentence (RMC, GGA, GNS, ZDA) came.",
       "Seen: GPGGA(checksum)"},
      {"near midnight", 2, kRmcName, -10, [](int64_t s) { return Sentences{rmc(s), zda(s)}; },
       value_of(kGpsNotSet), "PC clock not set: within two minutes of midnight (23:58 to 00:02).", "", false, true},
      {"refused", 2, kRmcName, -10, [](int64_t s) { return Sentences{rmc(s), zda(s)}; }, value_of(kGpsNotSet),
       "PC clock not set: the system refused to set it.", "refused by test", true},
      {"RMC and ZDA dates disagree", 2, kRmcName, 0,
       [](int64_t s) { return Sentences{rmc(s), zda(s + 86400)}; }, value_of(kGpsNotSet),
       "PC clock not set: the RMC and ZDA dates of one second disagree.", "RMC 2026-12-31  ZDA 2027-01-01"},
      {"unreadable ZDA", 2, "Receiver GGA   ZDA", 0, [](int64_t s) { return Sentences{gga(s), zda_without_date(s)}; },
       int16_t(zda_without_date(0).size()), "PC clock not set: a ZDA sentence could not be read.", ""},
      {"silent", 2, kRmcName, 0, [](int64_t) { return Sentences{}; }, kLineTimeout,
       "PC clock not set: the receiver is silent.", ""},
      {"kind 5", 5, kRmcName, 0, [](int64_t s) { return Sentences{rmc(s)}; }, value_of(kGpsNotSet),
       "PC clock not set: receiver kind 5 reads nothing.", ""},
  };
  for (const auto& c : cases) {
    for (int16_t mode : {kGpsInteractive, kGpsQuiet}) {
      GpsRig r(c.kind, c.name);
      if (c.midnight) {
        // 23 h and 59 min after the start of the day is 23:59:00; with the receiver 10 s ahead
        // both clocks lie inside the 23:58 to 00:02 window. The count goes back to zero so that
        // this preparation does not pass for a set by the reading.
        r.clock().set_utc((test::kDayStartS + 23 * 3600 + 59 * 60) * kSecondUs);
        r.clock().set_count = 0;
      }
      r.clock().refuse_set = c.refuse;
      // Opened in both modes, since the interactive half has to prove that nothing reaches the
      // trace.
      r.morb().console.trace.open(ChannelDevice::Printer);
      r.feed(200, c.lag_s, c.make);  // beyond the limit of either mode
      // Timed on the monotonic clock, which the PC clock's setting does not move. The key comes
      // late enough to answer the wait after the notice and not to disturb the reading before it.
      r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 190 * kSecondUs);
      EXPECT_EQ(r.read(mode), c.status) << c.legend;
      EXPECT_EQ(r.morb().gps_state.clock_set, false) << c.legend;
      if (mode == kGpsInteractive) {
        EXPECT_EQ(trimmed(r.row(11)), c.line1) << c.legend;
        // The key prompt under the lines (under the failure text of row 9 after a silence).
        const std::string prompt = c.status == kLineTimeout ? "" : "Hit any key to continue>";
        // The prompt takes the first free row under the notice: row 12 when there is one line, a
        // lower one when there are two. After a silence it stands higher up, so row 12 stays
        // blank.
        EXPECT_EQ(trimmed(r.row(12)), c.line2.empty() ? prompt : c.line2) << c.legend;
        EXPECT_EQ(r.rig.keyboard.left(), 0u) << c.legend << ": no key wait";
        EXPECT_EQ(r.rig.printer.output, "") << c.legend;
      } else {
        // Quietly on the screen too, for the message delay, and left for the end of the run.
        EXPECT_EQ(trimmed(r.row(11)), c.line1) << c.legend;
        std::string trace = " GPS: " + c.line1 + "\r\n";
        if (!c.line2.empty()) trace += " GPS: " + c.line2 + "\r\n";
        // The whole output is compared, so one extra trace line fails the case as surely as a
        // missing one.
        EXPECT_EQ(r.rig.printer.output, trace) << c.legend;
        std::vector<std::string> after = {c.line1};
        if (!c.line2.empty()) after.push_back(c.line2);
        EXPECT_EQ(r.morb().console.after_screen, after) << c.legend;
      }
    }
  }
}

TEST(GpsEscape, EscInTheRmcReadEndsTheReadingWithoutTheZdaRead) {
  GpsRig r(2, kRmcName);
  // Ten minutes behind is more than the 300 s that judge_step allows, so no second is taken and
  // the attempts go on until the key ends them.
  r.feed(60, 600, [](int64_t s) { return std::vector<std::string>{rmc(s), zda(s)}; });
  const int64_t start = r.clock().monotonic_us();
  // After the first attempt, in the second attempt's RMC read.
  r.press_esc_at(start + 1 * kSecondUs + 50000);
  // This key answers the wait that follows the notice; the last check shows it was used up.
  r.rig.keyboard.press('x', false, start + 30 * kSecondUs);
  EXPECT_EQ(r.read(kGpsInteractive), kLineEscape);
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.row(9).substr(0, 42), "GPS failed, is not tracking or user abort.");
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the reading was ended with ESC.");
  // Why the attempts went on: the receiver ten minutes behind.
  EXPECT_NE(r.row(12).find("difference -600 s"), std::string::npos) << r.row(12);
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

// A wrong receiver can not step the clock far on its own word: a report run takes
// a day at most, and says why it took nothing; the time it refuses ends the
// reading at once (the receiver will not improve).
TEST(GpsSteps, AQuietReadingStepsAheadByADayAtMostAndEndsAtOnceBeyond) {
  // The limit is inclusive: 86400 s is still taken and 86401 s is not. The last case is 365 days.
  const struct {
    int64_t ahead_s;
    bool sets;
  } cases[] = {{200, true}, {3600, true}, {86400, true}, {86401, false}, {31536000, false}};
  for (const auto& c : cases) {
    GpsRig r(7, "Receiver RMC");
    r.morb().console.trace.open(ChannelDevice::Printer);
    const int64_t pc = r.pc_s();
    const int64_t start = r.clock().monotonic_us();
    // Sentences go on for 70 s although a refusal must come within 2 s, so the early end cannot be
    // due to the input running out.
    r.feed(70, -c.ahead_s, [](int64_t s) { return std::vector<std::string>{rmc(s)}; });
    const int16_t status = r.read(kGpsQuiet);
    EXPECT_EQ(status, c.sets ? 0 : value_of(kGpsNotSet)) << c.ahead_s;
    EXPECT_EQ(r.clock().set_count > 0, c.sets) << c.ahead_s;
    if (c.sets) {
      EXPECT_EQ(r.morb().clock_record.work_seconds, pc + c.ahead_s) << c.ahead_s;
    } else {
      EXPECT_NE(r.rig.printer.output.find(
                    " GPS: PC clock not set: a step ahead of more than 1 day is not taken unasked."),
                std::string::npos)
          << r.rig.printer.output;
      EXPECT_NE(r.rig.printer.output.find("difference " + std::to_string(c.ahead_s) + " s"), std::string::npos)
          << r.rig.printer.output;
      // The first second read, then the message delay.
      EXPECT_LT(r.clock().monotonic_us() - start, 2 * kSecondUs) << c.ahead_s;
    }
  }
}

TEST(GpsSteps, InTheSessionAStepBeyondADayIsShownWithBothTimesAndTakenOnlyOnY) {
  for (char answer : {'Y', 'N'}) {
    GpsRig r(7, "Receiver RMC");
    const int64_t ahead = 2 * 86400;
    const int64_t start = r.clock().monotonic_us();
    r.feed(70, -ahead, [](int64_t s) { return std::vector<std::string>{rmc(s)}; });
    // The keys follow the order of the dialogue: the answer at 2 s, Enter at 3 s, and at 5 s the
    // key for the notice, which appears only when the answer is N.
    r.rig.keyboard.press(answer, false, start + 2 * kSecondUs);
    r.rig.keyboard.press(keys::kEnter, false, start + 3 * kSecondUs);
    r.rig.keyboard.press('x', false, start + 5 * kSecondUs);  // the notice's key
    std::string screen;  // as the question stands
    // The question is gone from the screen once read() returns, so it is copied while the clock
    // runs. The empty() test keeps the first picture at or after 2 s, before Enter completes the
    // answer.
    r.clock().observers.push_back([&](int64_t now) {
      if (screen.empty() && now >= start + 2 * kSecondUs) screen = r.rig.screen.dump();
    });
    const int16_t status = r.read(kGpsInteractive);
    EXPECT_NE(screen.find("The receiver time is more than 1 day ahead of the PC clock."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Receiver 2027-01-02 12:00:00  PC 2026-12-31 12:00:00  difference 172800 s"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Set the PC clock to the receiver time(Y/N)>"), std::string::npos) << screen;
    if (answer == 'Y') {
      EXPECT_EQ(status, 0);
      // To the receiver's time as it is when the answer came.
      EXPECT_NEAR(double(r.clock().offset_us()), double(ahead * kSecondUs), 1e6);
      EXPECT_EQ(r.row(7).substr(64, 12), "PC clock SET");
      EXPECT_EQ(trimmed(r.row(11)), "") << "the question is cleared away";
    } else {
      EXPECT_EQ(status, value_of(kGpsNotSet));
      EXPECT_EQ(r.clock().set_count, 0);
      EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the operator kept the PC clock.");
      // Checked for N only: after Y no notice waits for a key, so the last one may remain.
      EXPECT_EQ(r.rig.keyboard.left(), 0u);
    }
  }
}

TEST(GpsSteps, NoDateBeforeTheBuildIsSet) {
  GpsRig r(2, kRmcName);
  // Receiver and PC clock agree on noon of 2026-12-31, so no step rule objects. Only this limit,
  // half a day later, can refuse the time.
  r.morb().gps_limits.earliest_utc_s = test::kDayStartS + 86400;  // built on 2027-01-01
  r.morb().console.trace.open(ChannelDevice::Printer);
  const int64_t start = r.clock().monotonic_us();
  r.feed(70, 0, [](int64_t s) { return std::vector<std::string>{rmc(s), zda(s)}; });
  EXPECT_EQ(r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_NE(r.rig.printer.output.find(
                " GPS: PC clock not set: the receiver's date lies before the build (2027-01-01)."),
            std::string::npos)
      << r.rig.printer.output;
  EXPECT_LT(r.clock().monotonic_us() - start, 2 * kSecondUs);
}

TEST(GpsSteps, ADateWholeWeekNumberPeriodsBackIsCorrectedAndSaidSo) {
  // A correction adds whole periods of 1024 weeks and must land within 300 s of the PC clock. A
  // lag of one period less 20 s becomes 20 s ahead; two periods and 100 s become 100 s behind; one
  // period and 600 s would still be 600 s behind, so it is left as it came.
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
    // ESC is there for the case that is not corrected, which would otherwise go on trying. The
    // corrected ones must be done before it, or their status would not be 0.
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
  // The receiver's time is the first argument, the PC clock the second. Exactly 300 s behind is
  // taken, one second more is not.
  EXPECT_EQ(judge_step(pc - 300, pc), Step::kTake);
  EXPECT_EQ(judge_step(pc - 301, pc), Step::kBehind);
  EXPECT_EQ(judge_step(pc + 300, pc), Step::kTake);
  EXPECT_EQ(judge_step(pc + 301, pc), Step::kTake);  // the reading's bounds judge a step ahead
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS + 300, pc), pc + 300);
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS - 300, pc), pc - 300);
  EXPECT_EQ(week_rollover_corrected(pc - kGpsWeekPeriodS - 301, pc), std::nullopt);
  // Any whole number of periods may be added, here three.
  EXPECT_EQ(week_rollover_corrected(pc - 3 * kGpsWeekPeriodS, pc), pc);
  // 1000 s behind is near no whole period, and a receiver ahead of the PC clock is never moved
  // back.
  EXPECT_EQ(week_rollover_corrected(pc - 1000, pc), std::nullopt);
  EXPECT_EQ(week_rollover_corrected(pc + kGpsWeekPeriodS, pc), std::nullopt);
  // The difference wraps at midnight to the shorter way round: 86399 - 86400 = -1, and the reverse
  // gives 1. A plain hour stays 3600.
  EXPECT_EQ(time_of_day_difference(pc + 86399, pc), -1);
  EXPECT_EQ(time_of_day_difference(pc, pc + 86399), 1);
  EXPECT_EQ(time_of_day_difference(pc + 3600, pc), 3600);
}

}  // namespace
}  // namespace morb
