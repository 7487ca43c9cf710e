#include "program/goes_setup_dialog.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "goes/goes_config.hpp"
#include "goes/goes_test_rig.hpp"
#include "support/fakes.hpp"

namespace morb::test {
namespace {

// Both slots configured; the BATHY slot on, the MET slot off.
void sample_slots(GoesConfig& g) {
  // BATHY every 02:00:00 from 00:15:00; MET every hour from midnight.
  g.slots = {MessageSlot{"0123ABCD", 97, 0, 20000, 1500, 1}, MessageSlot{"FEDC9876", 123, 0, 10000, 0, 0}};
}

struct SetupDialog : ::testing::Test {
  SetupDialog() {
    sample_slots(m().goes);
    m().console.colours = {7, 1, 3};
  }
  Morb& m() { return rig.morb; }
  void type(const std::string& keys) { rig.keyboard.type(keys); }
  void shift_f8() { rig.keyboard.press(keys::kShiftF8, true); }
  int16_t run(int16_t status = -5) {
    status = value_of(goes_setup_dialog(m(), status_of(status)));
    return status;
  }
  // Runs until the dialogue waits for a key the test has not typed, so the screen
  // can be read at that point.
  void run_until_keys_run_out() {
    int16_t status = -5;
    EXPECT_THROW(goes_setup_dialog(m(), status_of(status)), std::runtime_error);
  }
  std::string row(int r) { return rig.screen.row_text(r); }
  std::string trimmed(int r) {
    std::string t = row(r);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
  GoesConfig stored() {
    GoesConfig g;
    const std::string bytes = rig.dir.read("CFGOES.CFG");
    EXPECT_EQ(bytes.size(), kGoesConfigFileSize);
    decode_goes_config(reinterpret_cast<const uint8_t*>(bytes.data()), g);
    return g;
  }

  Rig rig;
};

TEST_F(SetupDialog, TableAndQuestionAsTheOperatorSeesThem) {
  type("N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(trimmed(7), std::string(32, ' ') + "GOES PARAMETERS");
  EXPECT_EQ(trimmed(8), std::string(18, ' ') +
                            "ID      Channel     Transmit   Transmit   Buffer Transmit");
  EXPECT_EQ(trimmed(9), std::string(38, ' ') + "Interval     Time     Size   Enabled");
  EXPECT_EQ(trimmed(10), "      BATHY   0123ABCD      097       02:00:00   00:15:00    500      1(on)");
  EXPECT_EQ(trimmed(11), "      MET     FEDC9876      123       01:00:00   00:00:00    426      0(off)");
  EXPECT_EQ(trimmed(14), "Do you want to continue initialization(Y/N)>N");
  EXPECT_EQ(rig.screen.attr_at(14, 1), make_attr(7, 1));
  EXPECT_EQ(rig.screen.attr_at(14, 39), make_attr(7, 3));
  EXPECT_EQ(rig.screen.attr_at(14, 45), make_attr(7, 3)) << "the echo";
  EXPECT_EQ(m().goes.adopt_buffer_sizes, 0);
  EXPECT_FALSE(rig.dir.exists("CFGOES.CFG"));
}

TEST_F(SetupDialog, OnlyYOrNFollowedByEnterAnswers) {
  // Y then a key other than Enter is erased; a lower-case n with Enter answers.
  type("Yxq\rn\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(rig.keyboard.left(), 0u);
  EXPECT_EQ(m().goes.adopt_buffer_sizes, 0);
  EXPECT_EQ(trimmed(14), "Do you want to continue initialization(Y/N)>N");
}

TEST_F(SetupDialog, FunctionKeyWithALetterCodeIsNoAnswer) {
  rig.keyboard.press('Y', true);  // Shift-F6
  type("\rN\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(m().goes.adopt_buffer_sizes, 0);
}

TEST_F(SetupDialog, ErasedEchoLeavesABlankAfterThePrompt) {
  type("Yx");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(14), "Do you want to continue initialization(Y/N)>");
  EXPECT_EQ(rig.screen.cursor_col(), 45);
}

TEST_F(SetupDialog, YesWithTheTransmitterNotEnabledLeavesItAlone) {
  m().system.word(9) = 0;
  type("y\r");
  EXPECT_EQ(run(7), 7) << "status as the caller left it";
  EXPECT_EQ(m().goes.adopt_buffer_sizes, 1);
}

TEST(SetupDialogInitialise, YesStartsTheTransmitterInitialisation) {
  GoesRig r;
  sample_slots(r.morb().goes);
  r.morb().system.word(9) = 1;
  r.set_time_of_day(13, 45, 12);
  r.rig.keyboard.type("Y\r");
  int16_t status = -5;
  status = value_of(goes_setup_dialog(r.morb(), status_of(status)));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.morb().goes.adopt_buffer_sizes, 1);
  ASSERT_FALSE(r.peer->commands.empty());
  EXPECT_EQ(r.peer->commands.front(), "E0");
  EXPECT_EQ(r.peer->commands.back(), "E1");
}

TEST_F(SetupDialog, EditorScreenShowsPromptPresentValueAndField) {
  shift_f8();
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(12), "Hit ENTER key to accept present value unchanged.");
  EXPECT_EQ(trimmed(13), std::string(59, ' ') + "Present value");
  // The prompt is written over the question, whose last ">" (column 44) stays.
  EXPECT_EQ(trimmed(14), "Enter Bathy ID          (XXXXXXXX)>________>" + std::string(17, ' ') +
                             "0123ABCD");
  EXPECT_EQ(rig.screen.attr_at(14, 1), make_attr(7, 1));
  EXPECT_EQ(rig.screen.attr_at(14, 36), make_attr(7, 3));
  EXPECT_EQ(rig.screen.attr_at(14, 62), make_attr(1, 7)) << "present value inverse";
  EXPECT_EQ(rig.screen.cursor_row(), 14);
  EXPECT_EQ(rig.screen.cursor_col(), 36);
}

TEST_F(SetupDialog, PresentValuesOfTheLaterFields) {
  shift_f8();
  type("\r\r\r\r");  // up to the BATHY enable question
  run_until_keys_run_out();
  EXPECT_EQ(row(15).substr(61, 3), "097");
  EXPECT_EQ(row(16).substr(61, 8), "02:00:00");
  EXPECT_EQ(row(17).substr(61, 8), "00:15:00");
  EXPECT_EQ(trimmed(18), "Enable Bathy tranmission(1=yes/0=no)>_" + std::string(23, ' ') + "1");
}

TEST_F(SetupDialog, ChannelQuestionGoesBelowTheField) {
  shift_f8();
  type("\r203\r");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(16), "This is not a valid US or international channel.  Is it correct(Y/N)>");
}

TEST_F(SetupDialog, ChannelQuestionIsClearedWhenTheChannelIsAccepted) {
  shift_f8();
  type("\r203\rY\r");
  run_until_keys_run_out();
  // The interval field on row 16 is drawn over the cleared question: nothing of
  // the question's longer text is left beyond it.
  EXPECT_EQ(trimmed(16), "Enter Bathy interval       (HH:MM)>_____" + std::string(21, ' ') +
                             "02:00:00");
  EXPECT_EQ(rig.screen.cursor_row(), 16);
  EXPECT_EQ(rig.screen.cursor_col(), 36);
}

TEST_F(SetupDialog, IntervalNotDividingTheDayIsExplained) {
  shift_f8();
  type("\r\r00:50\r");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(17), "Time interval must divide 24 hours into equal parts Hit any key to continue>");
  EXPECT_EQ(rig.speaker.tones, 0);
}

TEST_F(SetupDialog, AnIntervalOrTimeThatIsNoRealTimeIsExplained) {
  shift_f8();
  type("\r\r00:90\r");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(17), "Interval must be HH 0-23 and MM 0-59 Hit any key to continue>");
  shift_f8();
  type("\r\r00:90\rk\r-1:00:00\r");  // the explanation, then the time field
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(18), "Time must be HH 0-23, MM and SS 0-59 Hit any key to continue>") << rig.screen.dump();
  EXPECT_EQ(rig.speaker.tones, 0);
}

TEST_F(SetupDialog, IntervalExplanationIsClearedBeforeTheFieldIsAskedAgain) {
  shift_f8();
  type("\r\r00:50\rk");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(17), "");
  EXPECT_EQ(rig.screen.cursor_row(), 16);
  EXPECT_EQ(rig.screen.cursor_col(), 36);
}

TEST_F(SetupDialog, CompletedPassWaitsForAKeyBeforeSaving) {
  shift_f8();
  type("\r\r\r\r\r" "\r\r\r\r\r");
  run_until_keys_run_out();
  // Written where the last field left the cursor: on the MET enable field.
  EXPECT_EQ(trimmed(23), "Enable Met tranmission(1=yes/0=no)>Hit any key to continue>  0");
  EXPECT_FALSE(rig.dir.exists("CFGOES.CFG"));
}

TEST_F(SetupDialog, CompletedPassSavesThenShowsTheInstallDiskNotice) {
  shift_f8();
  type("\r\r\r\r\r" "\r\r\r\r\r" "k");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(9), "If setting have been changed, update the *.cfg files on the install disk.");
  EXPECT_EQ(trimmed(10), "Hit any key to continue>");
  EXPECT_EQ(rig.speaker.tones, 1);
  EXPECT_TRUE(rig.dir.exists("CFGOES.CFG"));
}

TEST_F(SetupDialog, BlankPassKeepsEveryValueButRewritesTheFile) {
  const GoesConfig before = m().goes;
  shift_f8();
  type("\r\r\r\r\r" "\r\r\r\r\r" "kk" "N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(m().goes, before);
  GoesConfig file = stored();
  file.adopt_buffer_sizes = before.adopt_buffer_sizes;
  EXPECT_EQ(file, before);
}

TEST_F(SetupDialog, EscInAFieldGoesBackToTheTableWithoutSaving) {
  shift_f8();
  type("12ab34cd\r\x1b" "N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(m().goes.bathy().id, "12AB34CD") << "accepted values stay in memory";
  EXPECT_EQ(trimmed(10).substr(14, 8), "12AB34CD") << "and show in the table";
  EXPECT_FALSE(rig.dir.exists("CFGOES.CFG"));
}

TEST_F(SetupDialog, PlainCharacterWithTheAccessKeyCodeOpensTheEditor) {
  type("[12ab34cd\r\x1b" "N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(m().goes.bathy().id, "12AB34CD");
}

TEST_F(SetupDialog, LastFieldEditingStatusIsWhatYesLeavesBehind) {
  m().system.word(9) = 0;
  shift_f8();
  type("\x1bY\r");
  EXPECT_EQ(run(), 1) << "the field editor's ESC status";
}

// One editing pass: the keys typed into the BATHY and MET fields, and what the
// configuration holds afterwards (in memory and in CFGOES.CFG).
struct PassCase {
  const char* legend;
  std::string keys;
  std::function<void(GoesConfig&)> expect;
};

const std::string kBlankMet = "\r\r\r\r\r";  // the MET interval is above 0: five fields

class EditingPass : public SetupDialog, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EditingPass, StoresWhatTheRulesAccept) {
  const PassCase& c = GetParam();
  GoesConfig expected = m().goes;
  c.expect(expected);
  shift_f8();
  type(c.keys + "kk" + "N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(rig.keyboard.left(), 0u);
  EXPECT_EQ(m().goes, expected);
  GoesConfig file = stored();
  file.adopt_buffer_sizes = expected.adopt_buffer_sizes;
  EXPECT_EQ(file, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EditingPass,
    ::testing::Values(
        PassCase{"id_upper_cased", "12ab34cd\r\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().id = "12AB34CD"; }},
        // A refused entry is asked again: the second entry lands in the same field.
        PassCase{"id_of_seven_digits_and_a_blank_refused", "1234567 \rABCDEF01\r\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().id = "ABCDEF01"; }},
        PassCase{"id_with_a_non_hex_letter_refused", "1234567G\rABCDEF01\r\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().id = "ABCDEF01"; }},
        PassCase{"channel_202_silent", "\r202\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 202; }},
        PassCase{"channel_204_silent", "\r204\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 204; }},
        PassCase{"channel_203_confirmed", "\r203\rY\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 203; }},
        PassCase{"channel_265_denied_then_150", "\r265\rN\r150\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 150; }},
        PassCase{"channel_267_confirmed", "\r267\rY\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 267; }},
        PassCase{"channel_0_raises_the_question", "\r0\rY\r\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().channel = 0; }},
        PassCase{"interval_3_hours", "\r\r03:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 30000; }},
        PassCase{"interval_45_minutes", "\r\r00:45\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 4500; }},
        PassCase{"interval_50_minutes_refused", "\r\r00:50\rk00:45\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 4500; }},
        PassCase{"interval_7_hours_refused", "\r\r07:00\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"interval_negative_refused", "\r\r-1:00\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"interval_unreadable_asked_again", "\r\rab:cd\r06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        // No enable question for a slot switched off by its interval.
        PassCase{"interval_0_switches_the_slot_off", "\r\r00:00\r\r" + kBlankMet,
                 [](GoesConfig& g) {
                   g.bathy().interval = 0;
                   g.bathy().enabled = 0;
                 }},
        PassCase{"interval_24_hours_is_0", "\r\r24:00\r\r" + kBlankMet,
                 [](GoesConfig& g) {
                   g.bathy().interval = 0;
                   g.bathy().enabled = 0;
                 }},
        // Only real intervals: hours 0 to 23, minutes 0 to 59; each refusal says why
        // (a key) and the field is asked again.
        PassCase{"interval_24_slash_00_refused", "\r\r24/00\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"interval_90_minutes_refused", "\r\r00:90\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"interval_24_30_refused", "\r\r24:30\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"interval_25_hours_refused", "\r\r25:00\rk06:00\r\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().interval = 60000; }},
        PassCase{"time_negative_hour_refused", "\r\r\r-1:00:00\rk12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"time_24_hours_refused", "\r\r\r24:00:00\rk00:00:00\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 0; }},
        PassCase{"time_60_minutes_refused", "\r\r\r12:60:00\rk12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"time_60_seconds_refused", "\r\r\r12:30:60\rk12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"time_as_a_date_refused", "\r\r\r12/30/45\rk12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"time_of_blank_separators_taken", "\r\r\r23 59 59\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 235959; }},
        PassCase{"time_read_as_hhmmss", "\r\r\r12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"time_unreadable_asked_again", "\r\r\rab:cd:ef\r12:30:45\r\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().time = 123045; }},
        PassCase{"enable_2_refused_then_0", "\r\r\r\r2\r0\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().enabled = 0; }},
        PassCase{"enable_letter_refused_then_0", "\r\r\r\rx\r0\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().enabled = 0; }},
        // A lone sign is no digit: asked again, the slot stays as the next entry sets it.
        PassCase{"enable_minus_refused_then_1", "\r\r\r\r-\r1\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().enabled = 1; }},
        PassCase{"enable_plus_refused_then_1", "\r\r\r\r+\r1\r" + kBlankMet,
                 [](GoesConfig& g) { g.bathy().enabled = 1; }},
        PassCase{"met_slot_fields", std::string("\r\r\r\r\r") + "00112233\r204\r04:00\r03:00:00\r1\r",
                 [](GoesConfig& g) {
                   g.met().id = "00112233";
                   g.met().channel = 204;
                   g.met().interval = 40000;
                   g.met().time = 30000;
                   g.met().enabled = 1;
                 }},
        PassCase{"met_switched_off_skips_its_enable_question", std::string("\r\r\r\r\r") + "\r\r00:00\r\r",
                 [](GoesConfig& g) {
                   g.met().interval = 0;
                   g.met().enabled = 0;
                 }}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(GoesChannel, ValidChannels) {
  struct Case {
    int32_t channel;
    bool valid;
  } cases[] = {{0, false},   {1, true},    {202, true},  {203, false}, {204, true},
               {265, false}, {266, true},  {267, false}, {268, false}, {-2, false}};
  for (const Case& c : cases) EXPECT_EQ(valid_goes_channel(c.channel), c.valid) << c.channel;
}

}  // namespace
}  // namespace morb::test
