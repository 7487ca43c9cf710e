/*
 * Checks what goes_status_listing prints, returns and leaves changed, against scripted Sutron and
 * Synergetics peers in virtual time. A bench fills the stored GoesConfig record and the system
 * word, a test alters one thing in them or in the peer's answers, and list() runs the listing to
 * the printer or the screen. Printed output is cut into records and compared with the tables
 * expected from the stored record, while the peer's command log shows how far the conversation
 * went. The answers and stored values must be set before list() is called. Record indexes in the
 * tests count from the introductory records: two when the system word is not 1, five after a full
 * Sutron listing.
 */
#include "goes/status_listing.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "console/listing.hpp"
#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

// Index of the system word that switches the listing's GOES part on. The tests show that 1 enables
// it, while 0 and 2 both lead to the stored-data listing.
constexpr int kGoesEnabledWord = 9;

// The records of a listing as the printer received them, CR LF stripped; the
// final CR FF of the page end is checked and removed.
std::vector<std::string> printed_records(const std::string& bytes) {
  // The checks here are EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  std::vector<std::string> out;
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\f");
  // Without the page end, every record should still carry its own CR LF. A printout of just "\r\f"
  // leaves an empty body and gives no records.
  std::string body = bytes.substr(0, bytes.size() - 2);
  size_t start = 0;
  // Empty records are kept: "A\r\n\r\nB\r\n" gives "A", "" and "B". The blank lines of the listing
  // are thus part of what the tests compare.
  for (size_t end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(body.substr(start, end - start));
  // start stands just past the last CR LF found, so it equals the body size only if the last
  // record was terminated.
  EXPECT_EQ(start, body.size()) << "bytes after the last record";
  return out;
}

// Lines as the text gives them, column for column (the leading blank of each
// record is its carriage control, printed as a blank).
const std::string kSlotHeader2 = "             ID      Channel  Preamble/    Transmit   Transmit   Buffer Enabled";
const std::string kSlotHeader3 = "                              Postamble    Interval     Time     Space";
const std::string kTxHeader2 = "     GOES      GOES    BATTERY   TRANSMITTER POWER    TRANSMITTER     LAST";
const std::string kTxHeader3 = "     TIME      DATE    VOLTAGE   FORWARD   REFLECTED  TEMPERATURE  ERROR CODE";
const std::string kSystemStatus = std::string(28, ' ') + "GOES SYSTEM STATUS";

// A station whose stored transmitter record is fully set, the listing on the
// printer and the trace on nothing.
struct ListingBench {
  ListingBench() {
    Morb& m = r.morb();
    // The trace can be sent to the printer, as BufferCheck does. Closed here, it cannot mix its
    // lines with the listing that records() splits.
    m.console.trace.close();
    // The first value is the foreground and the third the highlight: the attribute checks expect
    // make_attr(4, 7) from these.
    m.console.colours = {7, 1, 4};
    m.system.word(kGoesEnabledWord) = 1;
    GoesConfig& g = m.goes;
    // The order is id, channel, preamble, interval, transmit time, enabled. Times are packed
    // decimal HHMMSS, so 30000 prints as 03:00:00 and 1500 as 00:15:00. The first slot is BATHY,
    // the second MET.
    g.slots = {MessageSlot{"12345678", 95, 1, 30000, 1500, 1}, MessageSlot{"ABCDEF01", 7, 0, 10000, 233000, 0}};
    g.bathy_buffer_space = 480;
    g.met_buffer_space = 426;
    // Packed the same way: 140507 prints as 14:05:07, and the date 261231 as 26/12/31. The battery
    // below is in tenths of a volt, so 125 prints as 12.5.
    g.transmitter_time = 140507;
    g.transmitter_date = 261231;
    g.battery = 125;
    g.forward_power = 45;
    g.reflected_power = 3;
    g.temperature = 0;
    g.last_error_code = 0;
    // These are the limits for the two buffer spaces above: 480 is within 500, and 426 is exactly
    // at its limit, so the unchanged record raises no buffer warning.
    g.bathy_physical_buffer_size = 500;
    g.met_physical_buffer_size = 426;
    // Three seconds after the stored transmitter time, so a listing with a freshly read clock
    // (14:05:11) differs from one taken from the record (14:05:07). The abort test also counts its
    // 10 seconds from here.
    r.set_time_of_day(14, 5, 10);
  }
  // The transmitter's answers: both slots as stored above, its clock in step with the PC.
  void answer_like_the_record() {
    // Fixed columns without separators. The digits 480426 are the BATHY space 480 and the MET
    // space 426; the last digit tells whether the transmitter is enabled, and tests change it to 0
    // for a disabled one.
    r.peer->answers["?"] = "125  0 45  312.5480426000000001";
    // The pieces join into one string: slot number, id, transmit time, interval as hours and
    // minutes, channel, then two flags. The transmit time comes before the interval here, the
    // reverse of MessageSlot.
    r.peer->answers["S1"] = "112345678" "00:15:00" "03 00" "095" "1" "1";
    r.peer->answers["S2"] = "2ABCDEF01" "23:30:00" "01 00" "007" "0" "0";
    r.peer->answers["G"] = "14:05:11";  // the PC clock reads 14:05:11 then: nothing to set
  }
  // The default 42 marks a status nobody touched: when the listing gives up before it starts, the
  // same 42 comes back. The last argument, 0, asks for no pause at the end.
  int16_t list(int16_t destination = listing::kPrinter, int16_t status = 42) {
    status = value_of(goes_status_listing(r.link(), destination, status_of(status), 0));
    return status;
  }
  std::vector<std::string> records() { return printed_records(r.rig.printer.output); }
  GoesRig r;
};

// Nine records: BATHY is at index 3, MET at 4 and the transmitter row at 8. After the two
// introductory records of a stored-data listing these become 5, 6 and 10, the indexes used by the
// field cases. A full listing passes the time just read from the transmitter.
std::vector<std::string> stored_tables(std::string transmitter_time = "14:05:07") {
  return {"",
          kSlotHeader2,
          kSlotHeader3,
          " BATHY   12345678      095       1         03:00:00   00:15:00    480    1(on)",
          " MET     ABCDEF01      007       0         01:00:00   23:30:00    426    0(off)",
          "",
          kTxHeader2,
          kTxHeader3,
          "   " + transmitter_time + "  26/12/31   12.5        45         3           0           0"};
}

// The first list is taken by value, so the second can be appended to that copy and the caller's
// list stays as it was.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(StatusListing, SutronEnabledAndRunningListsWhatTheTransmitterSaid) {
  ListingBench b;
  b.answer_like_the_record();
  // Switched off, so the free space in the answer is not taken over as the physical buffer size.
  b.r.morb().goes.adopt_buffer_sizes = 0;
  EXPECT_EQ(b.list(), value_of(goes_status::kOk));
  const auto expected = join({" SUTRON transmitter software selected.  Getting complete status.", "",
                              kSystemStatus, "", " GOES enabled and running."},
                             stored_tables("14:05:11"));
  EXPECT_EQ(b.records(), expected);
  // The order matters as well as the set: the status is asked first and again last, with the clock
  // and the two slots, second before first, in between.
  EXPECT_EQ(b.r.peer->commands, (std::vector<std::string>{"?", "G", "S2", "S1", "?"}));
  EXPECT_EQ(b.r.morb().goes.transmitter_state, kTransmitterEnabled);
  // The whole listing must reach the printer as one job, and a transmitter clock in step with the
  // PC must not cause the PC clock to be set.
  EXPECT_EQ(b.r.rig.printer.jobs, 1);
  EXPECT_EQ(b.r.rig.clock.set_count, 0);
}

// The transmitter's name opens the listing; a name that already ends with the
// word (the default "GOES transmitter") does not get it twice.
TEST(StatusListing, SelectedLineSaysTransmitterOnce) {
  // The cases show that trailing blanks of the name are dropped, that the word is matched in
  // either case, and that it must stand alone at the end. An empty name leaves two blanks: the
  // carriage control and the one before "transmitter".
  struct Case {
    const char* name;
    const char* first_record;
  } cases[] = {
      {"GOES transmitter    ", " GOES transmitter software selected.  Getting complete status."},
      {"GOES TRANSMITTER", " GOES TRANSMITTER software selected.  Getting complete status."},
      {"transmitter", " transmitter software selected.  Getting complete status."},
      {"SUTRON", " SUTRON transmitter software selected.  Getting complete status."},
      // Only the whole word counts.
      {"Retransmitter", " Retransmitter transmitter software selected.  Getting complete status."},
      {"transmitter 2", " transmitter 2 transmitter software selected.  Getting complete status."},
      {"", "  transmitter software selected.  Getting complete status."},
  };
  for (const Case& c : cases) {
    // A new bench for each name, since the printer output would otherwise grow from case to case
    // and record 0 would stay that of the first.
    ListingBench b;
    b.answer_like_the_record();
    b.r.morb().goes.name = c.name;
    EXPECT_EQ(b.list(), value_of(goes_status::kOk)) << c.name;
    const auto rec = b.records();
    // ASSERT protects the rec[0] below. It leaves the whole test, so the remaining names are not
    // tried after such a failure.
    ASSERT_FALSE(rec.empty()) << c.name;
    EXPECT_EQ(rec[0], c.first_record) << c.name;
  }
}

TEST(StatusListing, FullListingClearsAdoptBufferSizesAfterTheReadUsedIt) {
  ListingBench b;
  b.answer_like_the_record();
  // The answer now reports 480 and 400 free. With the flag set below, the read stores these as the
  // physical sizes, which is visible only if the flag is cleared after the read and not before it.
  b.r.peer->answers["?"] = "125  0 45  312.5480400000000001";
  b.r.morb().goes.adopt_buffer_sizes = 1;
  EXPECT_EQ(b.list(), value_of(goes_status::kOk));
  const GoesConfig& g = b.r.morb().goes;
  EXPECT_EQ(g.adopt_buffer_sizes, 0);
  EXPECT_EQ(g.bathy_physical_buffer_size, 480);
  EXPECT_EQ(g.met_physical_buffer_size, 400);
  const auto rec = b.records();
  ASSERT_EQ(rec.size(), 14u);
  // Columns 66 to 68 hold the buffer space. They show 500 and 426, equal to the physical sizes
  // before the read, and not the 480 and 400 the transmitter reported.
  EXPECT_EQ(rec[8].substr(66, 3), "500");
  EXPECT_EQ(rec[9].substr(66, 3), "426");
}

TEST(StatusListing, NotSoftwareEnabledShowsStoredDataWithoutTalkingToTheTransmitter) {
  ListingBench b;
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  b.r.morb().goes.adopt_buffer_sizes = 1;
  EXPECT_EQ(b.list(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.records(),
            join({" GOES not software enabled.", "  Data taken from system parameter file."}, stored_tables()));
  EXPECT_TRUE(b.r.peer->commands.empty());
  // No rise of DTR means that the line was not even opened for a conversation, which an empty
  // command list alone would not prove.
  EXPECT_EQ(b.r.peer->dtr_rises, 0);
  EXPECT_EQ(b.r.morb().goes.adopt_buffer_sizes, 1);  // only a full listing clears it
}

TEST(StatusListing, AnyGoesEnabledValueButOneCountsAsNotEnabled) {
  ListingBench b;
  // Two is non-zero, so this fails if the word is ever tested as a plain true or false instead of
  // being compared with 1.
  b.r.morb().system.word(kGoesEnabledWord) = 2;
  EXPECT_EQ(b.list(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.records(),
            join({" GOES not software enabled.", "  Data taken from system parameter file."}, stored_tables()));
}

TEST(StatusListing, FailedStatusReadShowsStoredDataButStaysZero) {
  ListingBench b;
  b.answer_like_the_record();
  b.r.peer->answers["S1"] = "1123456780A:15:00AB 00095111";  // letters in the interval
  // The stored tables are shown as in the not-enabled case, but there the status is kFailed, while
  // an unreadable answer leaves kOk.
  EXPECT_EQ(b.list(), value_of(goes_status::kOk));
  const auto rec = b.records();
  ASSERT_GE(rec.size(), 6u);
  EXPECT_EQ(rec[4], " GOES enabled but not running.");
  EXPECT_EQ(rec[5], "  Data taken from system parameter file.");
  // Six introductory records come first: the selected line, a blank, the title, a blank and the
  // two checked above. Just the number of table records is compared here, not their text.
  EXPECT_EQ(rec.size(), 6u + stored_tables().size());
}

TEST(StatusListing, SutronNotEnabledNeedsInitialisationAndListsNoTable) {
  ListingBench b;
  b.r.peer->answers["?"] = "125  0 45  312.5480426000000000";
  // Starts as enabled so that the change to not enabled, made by the listing, can be seen.
  b.r.morb().goes.transmitter_state = kTransmitterEnabled;
  EXPECT_EQ(b.list(listing::kScreen), value_of(goes_status::kNeedsInitialise));
  EXPECT_EQ(b.r.morb().goes.transmitter_state, kTransmitterNotEnabled);
  // A disabled transmitter ends the conversation after the first status request: neither its clock
  // nor its slots are read.
  EXPECT_EQ(b.r.peer->commands, (std::vector<std::string>{"?"}));
  const ScreenBuffer& s = b.r.rig.screen;
  // The cursor stays on the highlighted last line, so the earlier lines are found by counting rows
  // upward from it.
  int row = s.cursor_row();
  EXPECT_EQ(s.row_text(row - 4).substr(0, 26), "  Transmitter not enabled.");
  // The mode letter has one column, blank for a Sutron. The flag is 1 when the transmitter
  // answered but is not enabled, and -1 when no valid answer came.
  EXPECT_EQ(s.row_text(row - 1).substr(0, 37), " Transmitter in mode=  status flag= 1");
  EXPECT_EQ(s.row_text(row).substr(0, 43), " You should re-initialize GOES immediately ");
  EXPECT_EQ(s.attr_at(row, 2), make_attr(4, 7));  // highlight background on the foreground colour
  EXPECT_EQ(b.r.rig.screen.dump().find("GOES SYSTEM STATUS"), std::string::npos);
}

TEST(StatusListing, SilentSutronGivesTheFailureLinesAndNeedsInitialisation) {
  ListingBench b;
  b.r.peer->silent = true;
  EXPECT_EQ(b.list(listing::kScreen), value_of(goes_status::kNeedsInitialise));
  const std::string screen = b.r.rig.screen.dump();
  // The blank column after "mode=" and the empty lines are part of the match, so the layout is
  // checked along with the words.
  EXPECT_NE(screen.find(" Sutron GOES failed to respond with valid prompt.\n\n\n"
                        " Transmitter in mode=  status flag=-1\n"
                        " You should re-initialize GOES immediately\n"),
            std::string::npos)
      << screen;
}

TEST(StatusListing, UnsupportedModelIsNotRunning) {
  ListingBench b;
  b.r.morb().goes.model = 0;
  EXPECT_EQ(b.list(), value_of(goes_status::kNeedsInitialise));
  // The advice to re-initialize is absent from the printed records: only the mode line goes to the
  // printer, between blank records. With no known model the flag is -1 and the peer is never
  // contacted.
  EXPECT_EQ(b.records(), (std::vector<std::string>{"", "", " Transmitter in mode=  status flag=-1", ""}));
  EXPECT_EQ(b.r.peer->dtr_rises, 0);
}

TEST(StatusListing, OperatorAbortingAtTheTransmitWindowEndsTheListing) {
  ListingBench b;
  // The bench clock stands at 14:05:10, so this puts the BATHY transmission close enough for the
  // listing to ask the operator before it uses the transmitter.
  b.r.morb().goes.bathy().time = 140520;  // 10 s ahead
  b.r.rig.keyboard.type("Y\r");
  EXPECT_EQ(b.list(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.r.rig.printer.output, "\r\f");  // nothing listed, the page still ends
  EXPECT_TRUE(b.r.peer->commands.empty());
}

TEST(StatusListing, PrinterNotReadyListsNothingAndLeavesStatus) {
  ListingBench b;
  b.r.rig.printer.ready = false;
  b.r.rig.keyboard.type("x");
  // The status passed in comes back unchanged, and DTR never rises, so the printer is checked
  // before any talk with the transmitter.
  EXPECT_EQ(b.list(listing::kPrinter, 42), 42);
  EXPECT_EQ(b.r.rig.printer.output, "");
  EXPECT_EQ(b.r.rig.printer.jobs, 0);
  EXPECT_EQ(b.r.peer->dtr_rises, 0);
}

TEST(StatusListing, ScreenListingPausesWhenAsked) {
  ListingBench b;
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  b.r.rig.keyboard.type(" ");
  int16_t status = 0;
  // Called directly because list() passes 0 as the last argument; the 1 asks for the pause. The
  // single typed blank must be used up by it, and the prompt must follow the transmitter row at
  // once.
  status = value_of(goes_status_listing(b.r.link(), listing::kScreen, status_of(status), 1));
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
  const std::string screen = b.r.rig.screen.dump();
  EXPECT_NE(screen.find("   14:05:07  26/12/31   12.5        45         3           0           0\nHit any "
                        "key to continue>"),
            std::string::npos)
      << screen;
}

// Fields of the stored record that do not fit their columns, and times and
// dates the transmitter did not give.
struct FieldCase {
  const char* legend;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*edit)(GoesConfig&);
  // Counted with the two introductory records included: 5 is BATHY, 6 is MET and 10 is the
  // transmitter row.
  int record;  // index in the stored-data records
  std::string expected;
};

class ListingFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ListingFields, ShowAsTheColumnsAllow) {
  ListingBench b;
  // The stored-data path is used so that no answer from the peer can overwrite the edited field
  // before it is printed.
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  GetParam().edit(b.r.morb().goes);
  b.list();
  const auto rec = b.records();
  ASSERT_GT(rec.size(), size_t(GetParam().record));
  EXPECT_EQ(rec[size_t(GetParam().record)], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ListingFields,
    ::testing::Values(
        FieldCase{"negative_channel_and_wide_preamble",
                  [](GoesConfig& g) {
                    // The channel has three columns filled with zeros, so -1 would need "-001" and
                    // becomes asterisks. The preamble has one column, too few for 12.
                    g.bathy().channel = -1;
                    g.bathy().preamble = 12;
                  },
                  5, " BATHY   12345678      ***       *         03:00:00   00:15:00    480    1(on)"},
        FieldCase{"channel_of_four_digits_and_unread_times",
                  [](GoesConfig& g) {
                    g.met().channel = 1000;
                    // A time of -1 stands for one not read and prints as XX:XX:XX, whereas a
                    // channel that does not fit prints asterisks.
                    g.met().interval = -1;
                    g.met().time = -1;
                  },
                  6, " MET     ABCDEF01      ***       0         XX:XX:XX   XX:XX:XX    426    0(off)"},
        FieldCase{"enabled_neither_zero_nor_one",
                  [](GoesConfig& g) { g.met().enabled = 7; }, 6,
                  " MET     ABCDEF01      007       0         01:00:00   23:30:00    426    7"},
        FieldCase{"enabled_of_two_digits", [](GoesConfig& g) { g.bathy().enabled = -1; }, 5,
                  " BATHY   12345678      095       1         03:00:00   00:15:00    480    *"},
        FieldCase{"short_id_is_padded", [](GoesConfig& g) { g.bathy().id = "AB"; }, 5,
                  " BATHY   AB            095       1         03:00:00   00:15:00    480    1(on)"},
        FieldCase{"unread_transmitter_clock_and_date",
                  [](GoesConfig& g) {
                    g.transmitter_time = -1;
                    g.transmitter_date = -1;
                  },
                  10, "   XX:XX:XX  XX/XX/XX   12.5        45         3           0           0"},
        FieldCase{"numbers_too_wide",
                  [](GoesConfig& g) {
                    // Power has three columns and temperature two, so 1000 and 100 overflow while
                    // -10 just fits. The lowest 16-bit battery value gives -3276.8, which fills
                    // its seven columns and touches the date.
                    g.forward_power = 1000;
                    g.reflected_power = -10;
                    g.temperature = 100;
                    g.battery = -32768;
                  },
                  10, "   14:05:07  26/12/31-3276.8       ***       -10          **           0"},
        FieldCase{"small_voltage_and_negative_temperature",
                  [](GoesConfig& g) {
                    // Below one volt the zero before the point is kept: 3 prints as 0.3. A
                    // temperature of -5 still fits its two columns.
                    g.battery = 3;
                    g.temperature = -5;
                    g.forward_power = 0;
                  },
                  10, "   14:05:07  26/12/31    0.3         0         3          -5           0"}),
    [](const auto& info) { return std::string(info.param.legend); });

struct ErrorCase {
  const char* legend;
  int16_t model;
  int16_t code;
  std::string line;  // empty: no error line
};

class LastErrorLine : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LastErrorLine, FollowsTheTransmitterTable) {
  const ErrorCase& c = GetParam();
  ListingBench b;
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  b.r.morb().goes.model = c.model;
  b.r.morb().goes.last_error_code = c.code;
  b.list();
  auto rec = b.records();
  // Two introductory records and nine table records make 11. An error adds three more: a blank,
  // the error line and a blank.
  const size_t table_end = 2 + stored_tables().size();
  if (c.line.empty()) {
    EXPECT_EQ(rec.size(), table_end);
    return;
  }
  ASSERT_EQ(rec.size(), table_end + 3);
  // The code sits right-aligned in the last two columns of the transmitter row, so 5 is expected
  // as " 5" and 18 as "18".
  EXPECT_EQ(rec[table_end - 1].substr(70), std::string(c.code < 10 ? " " : "") + std::to_string(c.code));
  EXPECT_EQ(rec[table_end], "");
  EXPECT_EQ(rec[table_end + 1], c.line);
  EXPECT_EQ(rec[table_end + 2], "");
}

// The text depends on the model as well as the code: 1 is an illegal command on a Sutron and a
// wrong transmission time on a Synergetics. An unlisted Synergetics code such as 25 gets a general
// text, while Sutron code 8 and a record without a model leave the text empty.
INSTANTIATE_TEST_SUITE_P(
    Codes, LastErrorLine,
    ::testing::Values(ErrorCase{"sutron_0_no_line", kModelSutron, 0, ""},
                      ErrorCase{"sutron_1", kModelSutron, 1, " Last error code  1= Illegal command."},
                      ErrorCase{"sutron_5", kModelSutron, 5, " Last error code  5= Illegal command."},
                      ErrorCase{"sutron_6", kModelSutron, 6, " Last error code  6= Low voltage."},
                      ErrorCase{"sutron_4", kModelSutron, 4, " Last error code  4= Failsafe tripped"},
                      ErrorCase{"sutron_8_blank_text", kModelSutron, 8, " Last error code  8="},
                      ErrorCase{"syn_0_no_line", kModelSynergetics, 0, ""},
                      ErrorCase{"syn_1", kModelSynergetics, 1, " Last error code  1=Incorrect transmission time."},
                      ErrorCase{"syn_18", kModelSynergetics, 18, " Last error code 18=GOES channel read-back error."},
                      ErrorCase{"syn_19", kModelSynergetics, 19, " Last error code 19=Circular buffer fill error."},
                      ErrorCase{"syn_20", kModelSynergetics, 20, " Last error code 20=Incorrect transmitter status."},
                      ErrorCase{"syn_21", kModelSynergetics, 21,
                                " Last error code 21=Two transmissions within 70 seconds."},
                      ErrorCase{"syn_22", kModelSynergetics, 22,
                                " Last error code 22=No \"synthesizer on\" acknowledgment."},
                      ErrorCase{"syn_23", kModelSynergetics, 23,
                                " Last error code 23=No \"power amplifier on\" acknowledgment."},
                      ErrorCase{"syn_24", kModelSynergetics, 24,
                                " Last error code 24=Phase-lock not achieved within 1 second."},
                      ErrorCase{"syn_29", kModelSynergetics, 29,
                                " Last error code 29=Battery < 10.5 V during transmission."},
                      ErrorCase{"syn_25_unknown", kModelSynergetics, 25, " Last error code 25=Unknown error code."},
                      ErrorCase{"no_model_keeps_no_text", 0, 3, " Last error code  3="}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(LastErrorLine, CodeTooWideForItsColumnsShowsAsterisks) {
  ListingBench b;
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  b.r.morb().goes.model = kModelSynergetics;
  // Three digits do not fit the two columns of the code, so it prints as **; the text is still
  // looked up from the real number.
  b.r.morb().goes.last_error_code = 100;
  b.list();
  auto rec = b.records();
  // A blank record follows the error line, which puts that line second from the end.
  EXPECT_EQ(rec[rec.size() - 2], " Last error code **=Unknown error code.");
}

struct BufferCase {
  // MET comes before BATHY here and in the trace, the reverse of the slot order. Both are int16_t,
  // so the compiler does not notice a swap.
  int16_t met_space;
  int16_t bathy_space;
  bool warned;
};

class BufferCheck : public ::testing::TestWithParam<BufferCase> {};

TEST_P(BufferCheck, WarnsAfterTheFullListingOnlyOutsideTheUsableSizes) {
  const BufferCase& c = GetParam();
  ListingBench b;
  Morb& m = b.r.morb();
  m.system.word(kGoesEnabledWord) = 0;
  m.goes.met_buffer_space = c.met_space;
  m.goes.bathy_buffer_space = c.bathy_space;
  // The listing goes to the screen and the trace to the printer, so the printer output holds the
  // trace alone and can be compared as a whole.
  m.console.trace.open(ChannelDevice::Printer);
  const int16_t status = b.list(listing::kScreen);
  // With the system word 0 the listing itself ends in kFailed. A bad buffer space replaces that
  // with kNeedsInitialise.
  EXPECT_EQ(status, c.warned ? value_of(goes_status::kNeedsInitialise) : value_of(goes_status::kFailed));
  const ScreenBuffer& s = b.r.rig.screen;
  const std::string warning = "Incorrect buffer length.  Initialize GOES transmitter.";
  if (!c.warned) {
    // The trace of the sizes is written only along with the warning, so an accepted pair must
    // leave the printer empty.
    EXPECT_EQ(b.r.rig.printer.output, "");
    EXPECT_EQ(s.dump().find(warning), std::string::npos);
    return;
  }
  const int row = s.cursor_row();
  EXPECT_EQ(s.row_text(row).substr(0, warning.size()), warning);
  EXPECT_EQ(s.attr_at(row, 1), make_attr(4, 7));
  EXPECT_EQ(s.row_text(row - 1).substr(0, 11), "   14:05:07");  // right under the transmitter row
  char trace[400];
  std::snprintf(trace, sizeof trace,
                " Physical buffer size, met & bathy         426    500\r\n"
                " Max usable                                426    500\r\n"
                " Amount usable remaining               %7d%7d\r\n",
                c.met_space, c.bathy_space);
  EXPECT_EQ(b.r.rig.printer.output, trace);
}

// Both limits are inclusive: 0 to 426 for MET and 0 to 500 for BATHY. One step outside on either
// side warns, even when the other buffer is in range.
INSTANTIATE_TEST_SUITE_P(Edges, BufferCheck,
                         ::testing::Values(BufferCase{426, 500, false}, BufferCase{0, 0, false},
                                           BufferCase{427, 500, true}, BufferCase{-1, 500, true},
                                           BufferCase{426, 501, true}, BufferCase{0, -1, true},
                                           BufferCase{-32768, 32767, true}));

TEST(BufferCheck, FollowsAFullListingAndOverridesItsStatus) {
  ListingBench b;
  b.answer_like_the_record();
  b.r.peer->answers["?"] = "125  0 45  312.5480427000000001";  // MET room 427
  // Every answer was valid, so the listing alone would give kOk. The MET space of 427, one above
  // the limit of 426, turns it into kNeedsInitialise.
  EXPECT_EQ(b.list(), value_of(goes_status::kNeedsInitialise));
  // The warning adds no printed record; it appears on the screen although the listing went to the
  // printer.
  EXPECT_EQ(b.records().size(), 5u + stored_tables().size());
  EXPECT_NE(b.r.rig.screen.dump().find("Incorrect buffer length.  Initialize GOES transmitter."),
            std::string::npos);
}

// Unlike ListingBench, this sets no slots or transmitter readings: the tables a test expects come
// from what the Synergetics rig supplies.
struct SynergeticsListingBench {
  SynergeticsListingBench() {
    Morb& m = r.morb();
    m.console.trace.close();
    m.console.colours = {7, 1, 4};
    m.system.word(kGoesEnabledWord) = 1;
    m.goes.bathy_physical_buffer_size = 500;
    m.goes.met_physical_buffer_size = 426;
    r.set_time_of_day(12, 0, 4);
  }
  int16_t list(int16_t destination = listing::kPrinter) {
    int16_t status = 42;
    status = value_of(goes_status_listing(r.link(), destination, status_of(status), 0));
    return status;
  }
  SynergeticsRig r;
};

TEST(SynergeticsStatusListing, RunModeGivesTheFullListing) {
  SynergeticsListingBench b;
  // Read by columns: spaces 480 and 400, battery 125 (12.5 V), temperature 25, forward power 45,
  // reflected power 3, error 21. The blanks are padding, so changing a width would shift the
  // fields after it.
  b.r.peer->status_lines[6] = " 480 400125 2545 321";  // last error 21
  EXPECT_EQ(b.list(), value_of(goes_status::kOk));
  const std::vector<std::string> expected = {
      " SYNERGETICS transmitter software selected.  Getting complete status.",
      "",
      kSystemStatus,
      "",
      " GOES enabled and running.",
      "",
      kSlotHeader2,
      kSlotHeader3,
      " BATHY   1234ABCD      097       0         03:00:00   15:15:00    480    1(on)",
      " MET     5678EF01      101       1         06:00:00   18:00:00    400    1(on)",
      "",
      kTxHeader2,
      kTxHeader3,
      "   12:00:05  26/12/31   12.5        45         3          25          21",
      "",
      " Last error code 21=Two transmissions within 70 seconds.",
      ""};
  EXPECT_EQ(printed_records(b.r.rig.printer.output), expected);
  EXPECT_EQ(b.r.morb().goes.transmitter_state, kTransmitterEnabled);
}

TEST(SynergeticsStatusListing, SetupModeNeedsInitialisation) {
  SynergeticsListingBench b;
  b.r.peer->mode = 'S';
  EXPECT_EQ(b.list(), value_of(goes_status::kNeedsInitialise));
  // Here the transmitter answered with a mode letter the query accepts, so the flag is 0, not -1.
  // The advice checked on the screen below is again missing from the printout.
  EXPECT_EQ(printed_records(b.r.rig.printer.output),
            (std::vector<std::string>{"", "", " Transmitter in mode=S status flag= 0", ""}));
  EXPECT_EQ(b.r.morb().goes.transmitter_state, kTransmitterNotEnabled);
  // Only the mode was asked: a carriage return, no "l".
  EXPECT_EQ(b.r.peer->texts(), (std::vector<std::string>{""}));
  EXPECT_NE(b.r.screen().find(" You should re-initialize GOES immediately"), std::string::npos);
}

TEST(SynergeticsStatusListing, NoModeAnswerShowsStatusMinusOne) {
  SynergeticsListingBench b;
  b.r.peer->mode = 'P';  // a mode letter the query does not take
  EXPECT_EQ(b.list(), value_of(goes_status::kNeedsInitialise));
  // The letter received is still shown after "mode=", although the query does not accept it and
  // reports -1.
  EXPECT_EQ(printed_records(b.r.rig.printer.output),
            (std::vector<std::string>{"", "", " Transmitter in mode=P status flag=-1", ""}));
}

}  // namespace
}  // namespace morb::test
