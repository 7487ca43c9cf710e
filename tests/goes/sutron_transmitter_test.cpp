#include "goes/sutron_transmitter.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/goes_error_text.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/sutron_status_answers.hpp"
#include "goes/message_loader.hpp"

namespace morb::test {
namespace {

TEST(GoesErrorText, BothModels) {
  struct Case {
    int16_t model, code;
    std::string text;
  } cases[] = {
      {kModelSutron, 0, " "},
      {kModelSutron, 1, " Illegal command."},
      {kModelSutron, 5, " Illegal command."},
      {kModelSutron, 6, " Low voltage."},
      {kModelSutron, 4, " Failsafe tripped"},
      {kModelSutron, 8, " "},
      {kModelSynergetics, 0, " "},
      {kModelSynergetics, 1, "Incorrect transmission time."},
      {kModelSynergetics, 18, "GOES channel read-back error."},
      {kModelSynergetics, 22, "No \"synthesizer on\" acknowledgment."},
      {kModelSynergetics, 23, "No \"power amplifier on\" acknowledgment."},
      {kModelSynergetics, 29, "Battery < 10.5 V during transmission."},
      {kModelSynergetics, 25, "Unknown error code."},
      {kModelSynergetics, -1, "Unknown error code."},
  };
  GoesRig r;
  for (const auto& c : cases) {
    r.morb().goes.model = c.model;
    LineBuffer text;
    text.put(1, "old text");
    goes_error_text(r.link(), c.code, text);
    EXPECT_EQ(std::string(text.view()), c.text + std::string(80 - c.text.size(), ' '))
        << c.model << " " << c.code;
  }
  r.morb().goes.model = 0;
  LineBuffer text;
  text.put(1, "old text");
  goes_error_text(r.link(), 1, text);
  EXPECT_EQ(text.trimmed(), "old text");
}

struct SutronTransmitterTest : ::testing::Test {
  GoesRig r;
  Transmitter& t = transmitter_for(kModelSutron);
};

TEST_F(SutronTransmitterTest, ModelCodesChooseTheImplementation) {
  EXPECT_EQ(transmitter_for(kModelSutron).model(), kModelSutron);
  EXPECT_EQ(transmitter_for(0).model(), 0);
  EXPECT_EQ(transmitter_for(3).model(), 0);
  EXPECT_EQ(&transmitter_of(r.link()), &t);
}

TEST_F(SutronTransmitterTest, AnUnsupportedModelLoadsNothingAndSendsNothing) {
  r.morb().goes.model = 3;
  const std::vector<MessageItem> items{{"BBXX"}, {"12345"}};
  const LoadResult result = goes_load_items(r.link(), 1, items);
  EXPECT_EQ(result.status, Status::kFailed);
  EXPECT_FALSE(result.confirmed);
  EXPECT_EQ(r.peer->port->written_text(), "");
  EXPECT_EQ(r.peer->dtr_rises, 0);
  EXPECT_EQ(r.screen().find("BBXX"), std::string::npos);
}

TEST_F(SutronTransmitterTest, ReadinessFromPosition31OfTheStatusAnswer) {
  struct Case {
    char pos31;
    int16_t status, state;
  } cases[] = {{'1', 0, 1}, {'0', 1, 0}, {'X', 1, 0}};
  for (const auto& c : cases) {
    r.peer->answers["?"] = std::string(30, '0') + c.pos31;
    const ReadyCheck check = t.check_ready(r.link());
    EXPECT_FALSE(check.aborted);
    EXPECT_EQ(value_of(check.status), c.status) << c.pos31;
    EXPECT_EQ(r.morb().goes.transmitter_state, c.state) << c.pos31;
    EXPECT_EQ(check.mode, ' ');
    EXPECT_TRUE(t.mode_ready(check.mode));
  }
  EXPECT_EQ(r.peer->commands.back(), "?");
}

TEST_F(SutronTransmitterTest, SilentTransmitterIsNotReady) {
  r.peer->silent = true;
  r.morb().goes.transmitter_state = 1;
  const ReadyCheck check = t.check_ready(r.link());
  EXPECT_FALSE(check.aborted);
  EXPECT_EQ(value_of(check.status), -1);
  EXPECT_EQ(r.morb().goes.transmitter_state, 1);
}

TEST_F(SutronTransmitterTest, AbortAtTheWindowGuardAsksNothing) {
  r.set_time_of_day(13, 45, 12);
  r.morb().goes.bathy().time = 134520;
  r.morb().goes.bathy().interval = 30000;
  r.rig.keyboard.type("Y\r");
  const ReadyCheck check = t.check_ready(r.link());
  EXPECT_TRUE(check.aborted);
  EXPECT_EQ(value_of(check.status), -1);
  EXPECT_EQ(r.peer->dtr_rises, 0);
}

// Loads items as the loader does and returns the command the transmitter got.
struct LoadCase {
  int16_t message_number;
  int16_t met_space, bathy_space;
  std::string command;
};

TEST_F(SutronTransmitterTest, LoadCommandStartsWithTheBufferAndABlankOnlyWhenItHoldsData) {
  const LoadCase cases[] = {
      {1, kMetUsableSize, 0, "L2BBXX 12345"},
      {1, 142, kBathyUsableSize, "L2 BBXX 12345"},
      {2, 0, kBathyUsableSize, "L1BBXX 12345"},
      {3, kMetUsableSize, 100, "L1 BBXX 12345"},
  };
  r.morb().goes.bathy_physical_buffer_size = kBathyUsableSize;
  r.morb().goes.met_physical_buffer_size = kMetUsableSize;
  for (const auto& c : cases) {
    r.peer->commands.clear();
    r.peer->loaded[0] = r.peer->loaded[1] = 0;
    answer_status_reads(*r.peer, c.bathy_space, c.met_space);  // the room the listing saw
    r.morb().goes.met_buffer_space = c.met_space;
    r.morb().goes.bathy_buffer_space = c.bathy_space;
    int16_t status = 0;
    status = value_of(t.start_message(r.link(), c.message_number));
    status = value_of(t.put_item(r.link(), "BBXX", false));
    status = value_of(t.put_item(r.link(), "12345", true));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(t.end_message(r.link(), c.message_number, int16_t(c.command.size() - 2)).confirmed);
    // The load, then the free room read back.
    EXPECT_EQ(r.peer->commands, (std::vector<std::string>{c.command, "?"}));
  }
}

TEST_F(SutronTransmitterTest, ControlBytesInAnItemNeverReachTheLine) {
  EXPECT_EQ(t.start_message(r.link(), 1), Status::kOk);
  EXPECT_EQ(t.put_item(r.link(), "AB\rE1\x03", true), Status::kOk);
  t.end_message(r.link(), 1, 7);
  EXPECT_EQ(r.peer->port->written_text(), "L2 AB E1\r?\r");
}

TEST_F(SutronTransmitterTest, AMessageThatWouldRunPastTheTextIsRefusedWhole) {
  int16_t status = 0;
  status = value_of(t.start_message(r.link(), 1));  // the MET buffer holds data: items from position 4
  const std::string item(99, 'A');
  for (int i = 0; i < 5; ++i) status = value_of(t.put_item(r.link(), item, false));  // to 502, blank at 503
  EXPECT_EQ(status, 0);
  status = value_of(t.put_item(r.link(), std::string(96, 'B'), false));  // 504..599 and a blank at 600 fit
  EXPECT_EQ(status, 0);
  status = value_of(t.put_item(r.link(), "C", false));  // nothing fits any more
  EXPECT_EQ(status, -1);
  EXPECT_EQ(r.link().load.text.view().substr(500), "AA " + std::string(96, 'B') + " ");
  status = value_of(t.put_item(r.link(), "D", true));
  // Even if the caller lost the failure on the way.
  const LoadOutcome outcome = t.end_message(r.link(), 1, 600);
  EXPECT_FALSE(outcome.confirmed);
  EXPECT_EQ(outcome.error_text, "The message does not fit the load command.");
  EXPECT_EQ(r.peer->dtr_rises, 0) << "nothing is sent";
}

TEST_F(SutronTransmitterTest, ItemsFillTheTextToItsLastPosition) {
  int16_t status = 0;
  status = value_of(t.start_message(r.link(), 1));
  status = value_of(t.put_item(r.link(), std::string(596, 'A'), false));  // positions 4..599, blank at 600
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.link().load.position, 601);
  status = value_of(t.put_item(r.link(), "", true));
  EXPECT_EQ(status, -1) << "even the blank after an empty item has no room";
}

TEST_F(SutronTransmitterTest, FailedLoadExchangeFailsTheLoad) {
  r.peer->silent = true;
  EXPECT_EQ(t.start_message(r.link(), 2), Status::kOk);
  EXPECT_EQ(t.put_item(r.link(), "JJXX", true), Status::kOk);
  const LoadOutcome outcome = t.end_message(r.link(), 2, 4);
  EXPECT_FALSE(outcome.confirmed);
  EXPECT_EQ(outcome.error_text, "Sutron GOES failed to respond with valid prompt.");
}

}  // namespace
}  // namespace morb::test
