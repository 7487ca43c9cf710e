/*
 * Checks which device a listing goes to when it is opened and what the printer or screen gets when
 * it is closed. Printer state and typed keys are set up first, because open_listing asks its
 * question and waits for the answer within the one call. The destination it returns is handed on
 * to close_listing, while the device in use is kept in console.listing and is Null after a close.
 */
#include "console/listing.hpp"

#include <gtest/gtest.h>

#include "console/prompts.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

using test::Rig;

// Matters to the asking mode only: at 0 no question comes up and the screen is used, yet
// listing::kPrinter still reaches the printer.
constexpr int kPrinterPresentWord = 8;

// Result and destination are told apart: a printer that is not ready gives result 1 with
// destination 1, and the device is then Null.
struct OpenCase {
  const char* legend;
  int16_t printer_present;
  int16_t mode;
  // Also holds the key that dismisses the not-ready message: in "Y\rx" the x does that.
  const char* keys;  // the answer typed, if a question is expected
  bool printer_ready;
  int16_t result;
  // Mode 5 comes back as 5 although the screen is used, so a destination is not always 0 or 1.
  int16_t destination;
  ChannelDevice device;
  bool asked;
};

class OpenListing : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenListing, ChoosesTheDevice) {
  const OpenCase& c = GetParam();
  Rig rig;
  rig.morb.system.word(kPrinterPresentWord) = c.printer_present;
  rig.printer.ready = c.printer_ready;
  rig.keyboard.type(c.keys);
  const OpenedListing opened = open_listing(rig.morb.console, c.mode);
  EXPECT_EQ(opened.result, c.result);
  EXPECT_EQ(opened.destination, c.destination);
  EXPECT_EQ(rig.morb.console.listing.device(), c.device);
  EXPECT_EQ(rig.screen.dump().find("Do you want this listing to the printer(Y/N)>") != std::string::npos,
            c.asked);
  // Catches a question that was skipped as well as a message that did not wait for its key.
  EXPECT_EQ(rig.keyboard.left(), 0u);
  // Opening alone sends nothing to the printer.
  EXPECT_EQ(rig.printer.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenListing,
    ::testing::Values(
        OpenCase{"ask_without_printer_lists_on_screen", 0, listing::kAsk, "", true, 0, 0, ChannelDevice::Screen,
                 false},
        OpenCase{"ask_with_printer_answer_no", 1, listing::kAsk, "N\r", true, 0, 0, ChannelDevice::Screen, true},
        OpenCase{"ask_with_printer_answer_yes", 1, listing::kAsk, "y\r", true, 0, 1, ChannelDevice::Printer,
                 true},
        OpenCase{"mode_0_never_asks", 1, listing::kScreen, "", true, 0, 0, ChannelDevice::Screen, false},
        OpenCase{"other_modes_are_the_screen", 1, 5, "", true, 0, 5, ChannelDevice::Screen, false},
        OpenCase{"mode_1_printer_ready", 0, listing::kPrinter, "", true, 0, 1, ChannelDevice::Printer, false},
        OpenCase{"mode_1_printer_not_ready", 0, listing::kPrinter, "x", false, 1, 1, ChannelDevice::Null, false},
        OpenCase{"yes_but_printer_not_ready", 1, listing::kAsk, "Y\rx", false, 1, 1, ChannelDevice::Null, true}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(OpenListing, PrinterNotReadyIsSaidOnceAndWaitsForAKey) {
  Rig rig;
  rig.printer.ready = false;
  rig.keyboard.type("x");
  EXPECT_EQ(open_listing(rig.morb.console, listing::kPrinter).result, listing::kNotOpen);
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find("Printer is not ready. Hit any key to continue>"), std::string::npos) << screen;
  EXPECT_EQ(rig.keyboard.left(), 0u);
}

TEST(OpenListing, AnEarlierPrinterListingDoesNotStick) {
  Rig rig;
  rig.morb.system.word(kPrinterPresentWord) = 1;
  // Each open takes one answer: "Y" the first, "N" the second.
  rig.keyboard.type("Y\rN\r");
  OpenedListing opened = open_listing(rig.morb.console, listing::kAsk);
  ASSERT_EQ(opened.result, listing::kOpen);
  ASSERT_EQ(opened.destination, listing::kPrinter);
  // The printer listing is closed before the next open, which must then choose afresh.
  close_listing(rig.morb.console, opened.destination, 0);
  opened = open_listing(rig.morb.console, listing::kAsk);
  ASSERT_EQ(opened.result, listing::kOpen);
  EXPECT_EQ(opened.destination, listing::kScreen);
  EXPECT_EQ(rig.morb.console.listing.device(), ChannelDevice::Screen);
}

TEST(CloseListing, PrinterGetsCarriageReturnAndPageFeedAndNeverWaits) {
  Rig rig;
  const OpenedListing opened = open_listing(rig.morb.console, listing::kPrinter);
  ASSERT_EQ(opened.result, listing::kOpen);
  const int16_t destination = opened.destination;
  rig.morb.console.listing.write_line(" GOES");
  close_listing(rig.morb.console, destination, 1);  // no key typed: a wait would end the test
  // The line brings its own CR LF; the close adds the CR and the form feed.
  EXPECT_EQ(rig.printer.output, " GOES\r\n\r\f");
  EXPECT_EQ(rig.printer.jobs, 1);
  EXPECT_EQ(rig.morb.console.listing.device(), ChannelDevice::Null);
}

TEST(CloseListing, ScreenPausesOnlyWhenAsked) {
  for (int16_t pause : {0, 1}) {
    SCOPED_TRACE(pause);
    Rig rig;
    // Puts text on row 1, so that the check below can tell whether the pause cleared it.
    show_esc_hint(rig.morb.console, esc_hint::kAbort);
    const OpenedListing opened = open_listing(rig.morb.console, listing::kScreen);
    ASSERT_EQ(opened.result, listing::kOpen);
    const int16_t destination = opened.destination;
    rig.morb.console.listing.write_line(" last record");
    // The key is queued only when a pause is expected; without one it would be left over and fail
    // the check that follows the close.
    if (pause) rig.keyboard.type(" ");
    close_listing(rig.morb.console, destination, pause);
    EXPECT_EQ(rig.keyboard.left(), 0u);
    const std::string screen = rig.screen.dump();
    EXPECT_EQ(screen.find("Hit any key to continue>") != std::string::npos, pause == 1) << screen;
    // The pause takes the ESC hint away; without it the hint stays.
    EXPECT_EQ(rig.screen.row_text(1).substr(0, 6) == "ESC to", pause == 0);
    EXPECT_EQ(rig.printer.output, "");
    EXPECT_EQ(rig.morb.console.listing.device(), ChannelDevice::Null);
  }
}

}  // namespace
}  // namespace morb
