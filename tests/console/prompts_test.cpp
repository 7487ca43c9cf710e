/*
 * Drives the operator prompts against a fake keyboard, screen, speaker and clock: field editing,
 * yes/no questions, messages, the ESC check and the key wait with its clock and blanking. Keys are
 * queued before each call because the prompt reads them inside it, and the screen, the tones and
 * the keys left are looked at afterwards. Time is virtual, so a key set to arrive after many
 * seconds costs no real waiting. Screen rows and columns count from 1 but string offsets from 0,
 * so column 61 is substr(60).
 */
#include "console/prompts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "support/fakes.hpp"

namespace morb {
namespace {

using test::Rig;

// The expected text has the full width of the field, blanks included.
struct FieldCase {
  const char* legend;
  // 0 takes a real number, 1 text, 2 digits, and 3 digits with "+" ending the entry as Enter does.
  int kind;
  int width;
  std::vector<Key> keys;
  std::string text;
  int16_t status;
  int beeps;
};

Key ch(char c) { return {static_cast<unsigned char>(c), false}; }
// Keys without a character, told apart by the flag: 75 is the left arrow, 77 the right arrow and
// 68 is F10.
Key ext(int code) { return {code, true}; }
const Key kEnter{13, false};

class FieldEdit : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldEdit, GivesTextAndStatus) {
  const FieldCase& c = GetParam();
  Rig rig;
  for (Key k : c.keys) rig.keyboard.press(k.code, k.extended);
  // The size of the string is the width of the field. Filling it with x shows that the blanks in
  // the result were put there by field_edit.
  std::string text(size_t(c.width), 'x');
  int16_t status = -5;
  status = value_of(field_edit(rig.morb.console, 5, 10, c.kind, text));
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(rig.speaker.tones, c.beeps);
}

// A real without a point gets one if there is room: 123 becomes "123. " in five columns but stays
// "123" in three. In the arrow row, left at the first column does nothing, and three rights from
// the second stop at the third, so b lands there and gives "a b".
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldEdit,
    ::testing::Values(
        FieldCase{"real gets a decimal point", 0, 5, {ch('1'), ch('2'), ch('3'), kEnter}, "123. ", 0, 0},
        FieldCase{"real full width: no point", 0, 3, {ch('1'), ch('2'), ch('3'), kEnter}, "123", 0, 0},
        FieldCase{"real keeps a typed point", 0, 5, {ch('1'), ch('.'), ch('5'), kEnter}, "1.5  ", 0, 0},
        FieldCase{"real refuses letters silently", 0, 4, {ch('a'), ch('-'), ch('1'), kEnter}, "-1. ", 0, 0},
        FieldCase{"text beeps at control keys", 1, 4, {ch('a'), Key{9, false}, ch('b'), kEnter}, "ab  ", 0, 1},
        FieldCase{"text past the end beeps", 1, 2, {ch('a'), ch('b'), ch('c'), kEnter}, "ab", 0, 1},
        FieldCase{"digits refuse letters silently", 2, 3, {ch('x'), ch('7'), kEnter}, "7  ", 0, 0},
        FieldCase{"digits: plus is no Enter", 2, 3, {ch('7'), ch('+'), kEnter}, "7  ", 0, 0},
        FieldCase{"digits-plus ends on plus", 3, 3, {ch('4'), ch('+')}, "4  ", 0, 0},
        FieldCase{"ESC abandons", 1, 4, {ch('a'), Key{27, false}}, "    ", 1, 0},
        FieldCase{"F10 abandons", 2, 4, {ch('1'), ext(68)}, "    ", 1, 0},
        FieldCase{"backspace takes back", 1, 3, {ch('a'), ch('b'), Key{8, false}, ch('c'), kEnter}, "ac ", 0, 0},
        FieldCase{"backspace at first column beeps for text", 1, 3, {Key{8, false}, ch('z'), kEnter}, "z  ", 0, 1},
        FieldCase{"arrows move without passing the ends", 1, 3,
                  {ext(75), ch('a'), ext(77), ext(77), ext(77), ch('b'), ext(72), kEnter}, "a b", 0, 0}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names and wants them
      // unique, so two legends must not differ in punctuation alone.
      std::string n = info.param.legend;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(FieldEdit, DrawsUnderscoresInPromptColours) {
  Rig rig;
  // Three different values show which pair is used: prompts take the first and third, the GMT
  // clock the second and first.
  rig.morb.console.colours = {7, 1, 4};
  rig.keyboard.press(13);
  std::string text(4, ' ');
  field_edit(rig.morb.console, 3, 20, 1, text);
  // Columns 20 to 24: four underscores for the width of four, and a blank to show that drawing
  // stops there.
  EXPECT_EQ(rig.screen.row_text(3).substr(19, 5), "____ ");
  EXPECT_EQ(rig.screen.attr_at(3, 20), make_attr(7, 4));
}

TEST(AskYesNo, OnlyYOrNThenEnterAnswers) {
  Rig rig;
  rig.keyboard.type("xqy");      // x and q are ignored, y is echoed as Y
  rig.keyboard.type("n");        // not Enter: the echo is erased, the answer starts again
  rig.keyboard.type("nq\r");     // N, q erases it again
  rig.keyboard.type("Y\r");
  EXPECT_TRUE(ask_yes_no(rig.morb.console, "Do it now   "));
  // The Enter in "nq\r" was used up as well: after q had erased the N there was no answer for it
  // to confirm.
  EXPECT_EQ(rig.keyboard.left(), 0u);
  // The blanks at the end of the question are cut before "(Y/N)>" is added.
  EXPECT_EQ(rig.screen.row_text(2).substr(0, 17), "Do it now(Y/N)>Y ");
  EXPECT_EQ(rig.screen.cursor_row(), 3);
}

TEST(AskYesNo, NoAnswersFalse) {
  Rig rig;
  rig.keyboard.type("n\r");
  EXPECT_FALSE(ask_yes_no(rig.morb.console, "Again"));
}

// Without an operator the answer is the caller's, whatever key the wait is given.
TEST(AskYesNo, WithoutAnOperatorTakesTheUnattendedAnswerAndShowsIt) {
  // Both values are tried, so a fixed answer could not pass.
  for (const bool answer : {false, true}) {
    Rig rig;
    rig.morb.console.unattended = true;
    rig.keyboard.type("\r");  // the one wait for a key, where the question is shown
    EXPECT_EQ(ask_yes_no(rig.morb.console, "Send it again", answer), answer);
    EXPECT_EQ(rig.keyboard.left(), 0u);
    EXPECT_EQ(rig.screen.row_text(2).substr(0, 22), answer ? "Send it again(Y/N)>Y  " : "Send it again(Y/N)>N  ");
    EXPECT_EQ(rig.screen.cursor_row(), 3);
  }
}

TEST(ShowMessage, EmptyTextWritesOnlyThePrompt) {
  Rig rig;
  // The prompt has to start where the cursor stands, at column 7, which is offset 6.
  rig.screen.go_to(4, 7);
  rig.keyboard.type(" ");
  show_message(rig.morb.console, "", 0, 0);
  EXPECT_EQ(rig.screen.row_text(4).substr(6, 24), "Hit any key to continue>");
  EXPECT_EQ(rig.screen.row_text(3), std::string(80, ' '));
  EXPECT_EQ(rig.speaker.tones, 0);
}

TEST(ShowMessage, TextNewLinesAndBeeps) {
  Rig rig;
  rig.morb.console.colours = {7, 1, 4};
  rig.keyboard.type(" ");
  show_message(rig.morb.console, "No profile data.  Aborting send.   ", 1, 1);
  EXPECT_EQ(rig.screen.row_text(2).substr(0, 33), "No profile data.  Aborting send. ");
  EXPECT_EQ(rig.screen.row_text(3).substr(0, 24), "Hit any key to continue>");
  EXPECT_EQ(rig.screen.attr_at(3, 1), make_attr(7, 4));
  EXPECT_EQ(rig.speaker.tones, 1);
  EXPECT_EQ(rig.speaker.last_hz, 1000);
  EXPECT_EQ(rig.screen.cursor_row(), 4);
}

TEST(CheckEscape, NoWaitNoKeyReturnsAtOnce) {
  Rig rig;
  EXPECT_FALSE(check_escape(rig.morb.console, false));
  EXPECT_EQ(rig.clock.slept_us, 0);
}

TEST(CheckEscape, EscAmongKeysIsFoundAndTheRestDiscarded) {
  Rig rig;
  // Split because B and C are hex digits and would be taken into the \x1b escape. The keys behind
  // ESC have to go too, or the next prompt would read them.
  rig.keyboard.type("A\x1b" "BC");
  EXPECT_TRUE(check_escape(rig.morb.console, false));
  EXPECT_EQ(rig.keyboard.left(), 0u);
}

TEST(CheckEscape, WaitAsksAndTakesAnyKey) {
  Rig rig;
  rig.keyboard.press('q', false, 5000000);
  EXPECT_FALSE(check_escape(rig.morb.console, true));
  EXPECT_EQ(rig.screen.row_text(2).substr(0, 24), "Hit any key to continue>");
}

TEST(GetKey, ShowsTheGmtClock) {
  Rig rig;  // the fake clock starts at 2026-12-31 12:00:00
  rig.morb.console.colours = {7, 1, 4};
  rig.keyboard.press('k', false, 2500000);
  rig.screen.go_to(9, 9);
  EXPECT_EQ(get_key(rig.morb.console), (Key{'k', false}));
  EXPECT_EQ(rig.screen.row_text(1).substr(60), "GMT26/12/31 12:00:01");
  EXPECT_EQ(rig.screen.attr_at(1, 61), make_attr(1, 7));
  // Drawing the clock on row 1 has to put the cursor back where the operator is typing.
  EXPECT_EQ(rig.screen.cursor_row(), 9);
}

TEST(GetKey, BlankingShowsPageOneAndSwallowsTheWakingKey) {
  Rig rig;
  // Word 19 holds the seconds without a key before blanking. With 4 in word 24 the blank screen is
  // page 1; with 0 the video is switched off instead.
  rig.morb.system.word(19) = 30;  // blank after 30 s
  rig.morb.system.word(24) = 4;
  // Two keys at the same moment: the first only wakes the screen, the second is the one returned.
  rig.keyboard.press('a', false, 40000000);
  rig.keyboard.press('b', false, 40000000);
  int page_seen = -1;
  rig.clock.observers.push_back([&](int64_t mono) {
    // Keeps the first page seen after 35 s, well inside the blank time and before the keys at 40
    // s.
    if (mono > 35000000 && page_seen < 0) page_seen = rig.screen.active_page();
  });
  EXPECT_EQ(get_key(rig.morb.console), (Key{'b', false}));
  EXPECT_EQ(page_seen, 1);
  EXPECT_EQ(rig.screen.active_page(), 0);
  EXPECT_TRUE(rig.screen.cursor_visible());
}

// Waiting at a prompt wakes once a second of the PC clock, whatever fraction of a
// second it starts at, and the clock shows every second as it comes.
TEST(GetKey, WakesOnceASecondAndRedrawsTheClockAtEachSecond) {
  for (int64_t fraction_us : {0, 400000, 999000}) {
    Rig rig;  // 2026-12-31 12:00:00
    rig.clock.set_utc(rig.clock.utc_us() + fraction_us);
    const int64_t start = rig.clock.monotonic_us();
    // For a start at 12:00:00.4 this is 10.1 s later, which is 12:00:10.5; each fraction gives the
    // same time of day.
    rig.keyboard.press('k', false, start + 10000000 - fraction_us + 500000);  // at 12:00:10.5
    // Before each wait the clock shown is the PC clock's second now.
    std::vector<std::string> stale;
    int seconds_seen = 0;
    rig.clock.before_wait = [&] {
      char now[16];
      // The second of the day, from which hours, minutes and seconds are divided out.
      const int64_t s = rig.clock.utc_us() / 1000000 % 86400;
      std::snprintf(now, sizeof now, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
      // The time fills columns 73 to 80, behind "GMT", the date and a blank.
      if (rig.screen.row_text(1).substr(72, 8) != std::string(now)) stale.push_back(now);
      ++seconds_seen;
    };
    EXPECT_EQ(get_key(rig.morb.console), (Key{'k', false})) << fraction_us;
    // More waits would mean waking without need, fewer would mean a second that was not shown.
    EXPECT_EQ(rig.keyboard.waits, 11) << fraction_us;  // 12:00:01 ... 12:00:10, then the key
    EXPECT_EQ(stale, std::vector<std::string>{}) << fraction_us;
    EXPECT_EQ(seconds_seen, 11) << fraction_us;
    EXPECT_EQ(rig.screen.row_text(1).substr(60), "GMT26/12/31 12:00:10") << fraction_us;
  }
}

TEST(GetKey, BlanksAfterItsSecondsWithoutAKey) {
  Rig rig;
  rig.morb.system.word(19) = 30;  // blank after 30 s
  rig.morb.system.word(24) = 4;
  // Starting 0.3 s into a second puts the first wake-up 0.7 s later, so full seconds of the clock
  // and the 30 s limit do not fall together.
  rig.clock.set_utc(rig.clock.utc_us() + 300000);
  const int64_t start = rig.clock.monotonic_us();
  rig.keyboard.press('a', false, start + 40000000);
  rig.keyboard.press('b', false, start + 40000000);
  std::vector<std::pair<int64_t, int>> moves;  // virtual time from the start, page shown then
  rig.clock.observers.push_back([&](int64_t mono) { moves.emplace_back(mono - start, rig.screen.active_page()); });
  EXPECT_EQ(get_key(rig.morb.console), (Key{'b', false}));
  // A wake-up on each second (0.7 s, 1.7 s, ... 29.7 s), one at 30 s to blank
  // (not the next second), then none until the key.
  ASSERT_EQ(moves.size(), 32u);
  EXPECT_EQ(moves[0], (std::pair<int64_t, int>{700000, 0}));
  EXPECT_EQ(moves[29], (std::pair<int64_t, int>{29700000, 0}));
  // Still page 0, because the observer runs as the clock moves, before the woken code switches the
  // page.
  EXPECT_EQ(moves[30], (std::pair<int64_t, int>{30000000, 0}));
  EXPECT_EQ(moves[31], (std::pair<int64_t, int>{40000000, 1}));
  EXPECT_EQ(rig.screen.active_page(), 0);
}

TEST(GetKey, NoBlankingWhenZero) {
  Rig rig;
  rig.morb.system.word(24) = 4;
  rig.keyboard.press('a', false, 100000000);
  // With no seconds set in word 19 nothing is blanked in 100 s, so the key is returned and not
  // swallowed.
  EXPECT_EQ(get_key(rig.morb.console), (Key{'a', false}));
}

TEST(GetKey, MonochromeBlankingSwitchesTheVideoOff) {
  Rig rig;
  rig.morb.system.word(19) = 1;
  rig.morb.system.word(24) = 0;
  bool dark = false;
  // Remembers a dark moment, since the video is on again by the time get_key returns.
  rig.clock.observers.push_back([&](int64_t) { dark = dark || !rig.screen.video_on(); });
  rig.keyboard.press('a', false, 3000000);  // wakes the screen, is discarded
  rig.keyboard.press('b', false, 3000000);
  EXPECT_EQ(get_key(rig.morb.console), (Key{'b', false}));
  EXPECT_TRUE(dark);
  EXPECT_TRUE(rig.screen.video_on());
}

TEST(Screen, CentredTitleAndBanner) {
  Rig rig;
  rig.morb.settings.organisation = "Ocean Service";
  show_title(rig.morb.console, "GOES SETUP 1  ");
  EXPECT_EQ(rig.screen.row_text(1).substr(34, 10), "TULIK/MORB");
  // 33.5 is rounded down to column 33, which is offset 32.
  EXPECT_EQ(rig.screen.row_text(4).find("Ocean Service"), 32u);  // column (80 - 13) / 2
  EXPECT_EQ(rig.screen.row_text(7).find("GOES SETUP 1"), 33u);   // 12 characters: column 34
  EXPECT_EQ(rig.screen.cursor_row(), 10);
  EXPECT_EQ(rig.screen.cursor_col(), 1);
}

TEST(Screen, EscHintAndFieldPrompt) {
  Rig rig;
  rig.morb.console.colours = {7, 1, 4};
  rig.screen.go_to(12, 5);
  show_esc_hint(rig.morb.console, 3);
  EXPECT_EQ(rig.screen.row_text(1).substr(0, 23), "ESC to exit            ");
  EXPECT_EQ(rig.screen.attr_at(1, 23), make_attr(7, 4));
  EXPECT_EQ(rig.screen.attr_at(1, 24), make_attr(7, 0));  // nothing past the 23 that clear_esc_hint blanks
  EXPECT_EQ(rig.screen.cursor_row(), 12);
  clear_esc_hint(rig.morb.console);
  EXPECT_EQ(rig.screen.attr_at(1, 1), make_attr(0, 0));
  field_prompt(rig.morb.console, 6, "19200   ", "Line rate");
  EXPECT_EQ(rig.screen.row_text(6).substr(61, 6), "19200 ");
  EXPECT_EQ(rig.screen.attr_at(6, 62), make_attr(1, 7));
}

}  // namespace
}  // namespace morb
