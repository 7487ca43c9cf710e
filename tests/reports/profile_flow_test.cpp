// Report runs with the product's steps against a scripted Sutron transmitter:
// BATHY ("morb 2"), the drop found in PROBE.DIR, coded, loaded and stamped as
// sent; TESAC ("morb 3"), the coded-message file read, checked and loaded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/transmission_log.hpp"
#include "devices/exit_status.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "program/startup.hpp"
#include "goes/sutron_status_answers.hpp"
#include "reports/data_fixtures.hpp"
#include "support/goes_samples.hpp"

namespace morb {
namespace {

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kSentMarkWord = 23;

DropRecord drop23(int16_t sent_mark) {
  DropRecord r = test::sample_record(5, 23, 4150, 150);
  r.sent_mark = sent_mark;
  // Wind 27/15 with indicator 1, air -5.3, current 12/34 of method 1, recorder 98.
  r.extended_values = {27, 15, -53, 12, 34, 1, 1, 98, 0, 1};
  return r;
}

struct BathyStation {
  explicit BathyStation(int sent_mark) {
    Morb& m = rig.morb;
    m.system.word(kMessageDelayWord) = 500;
    m.system.word(kGoesEnabledWord) = 1;
    m.system.word(kSentMarkWord) = 7;
    rig.dir.write("CFSYS.CFG", encode_system_config(m));
    GoesConfig g;
    test::sample_sutron_link(g);
    g.transmitter_state = 1;
    g.bathy_buffer_space = kBathyUsableSize;
    g.bathy_physical_buffer_size = 500;
    g.met_physical_buffer_size = 426;
    const auto goes = encode_goes_config(g);
    rig.dir.write("CFGOES.CFG", std::string(goes.begin(), goes.end()));
    rig.dir.write("CFGPS.CFG", std::string(40, '\0'));
    rig.dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\n\r\n");
    rig.dir.write("bufrs.cfg", test::bufrs_value(364, 23) + test::bufrs_value(9999, 0) +
                                   test::bufrs_text(0, "KAOU"));
    rig.probe_dir(test::probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", sent_mark) + "\r\n");
    rig.dir.write("DATA/05990307.023", test::drop_file_bytes(drop23(int16_t(sent_mark)), true));

    rig.clock.set_utc((1798675200LL + 14 * 3600 + 5 * 60 + 10) * 1000000);  // 2026-12-31 14:05:10
    test::answer_status_reads(*peer, 500, 426);
    m.com.plug(0x3F8, peer);
  }
  int run(const char* selector = "2") { return run_driver(rig.morb, product_steps(), selector); }
  std::vector<std::string> load_commands() const {
    std::vector<std::string> out;
    for (const auto& c : peer->commands)
      if (c.rfind("L", 0) == 0) out.push_back(c);
    return out;
  }

  test::DropRig rig;
  std::shared_ptr<test::SutronPeer> peer = std::make_shared<test::SutronPeer>(rig.clock);
};

TEST(BathyRun, LoadsTheDropAndStampsItAsSent) {
  BathyStation s(0);
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.load_commands(),
            std::vector<std::string>{"L1JJYY 07039 1234/ 31230 14515 12715 41053 88888 05298 "
                                     "01251 99901 00180 99904 60512 66666 14321 31234 KAOU"})
      << s.rig.screen.dump();
  EXPECT_EQ(s.rig.probe_dir().substr(34, 2), "07");
  const std::string file = s.rig.dir.read("DATA/05990307.023");
  EXPECT_EQ(file, test::drop_file_bytes(drop23(7), true));
}

TEST(BathyRun, DropAlreadySentIsLoadedOnlyWhenTheOperatorSaysSo) {
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    BathyStation s(7);
    s.rig.keyboard.type(std::string(answer) + "\r");
    EXPECT_EQ(s.run(), answer[0] == 'N' ? exit_status::kNothingToSend : exit_status::kDone);
    EXPECT_EQ(s.rig.keyboard.left(), 0u);  // the answer was asked for
    if (answer[0] == 'N') {
      EXPECT_NE(s.rig.screen.dump().find("Records marked as already sent.  Do you want to send it again"),
                std::string::npos);
    }
    EXPECT_EQ(s.load_commands().size(), answer[0] == 'Y' ? 1u : 0u);
    EXPECT_EQ(s.rig.probe_dir().substr(34, 2), "07");
  }
}

// Another program holding the drop file: both sent marks are taken before the
// load, so nothing is loaded and nothing stamped, and the run says which file.
TEST(BathyRun, DropFileHeldByAnotherProgramSendsNothing) {
  BathyStation s(0);
  const std::string drop = s.rig.dir.read("DATA/05990307.023");
  const std::string dir = s.rig.probe_dir();
  int other = open(s.rig.dir.file("DATA/05990307.023").c_str(), O_RDONLY);
  struct flock fl{};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
  s.rig.keyboard.type(" ");
  std::string seen;
  s.rig.keyboard.on_read = [&] { seen += s.rig.screen.dump(); };
  EXPECT_EQ(s.run(), exit_status::kNothingToSend);
  close(other);
  EXPECT_TRUE(s.load_commands().empty());
  EXPECT_NE(seen.find(" DATA\\05990307.023 is held by another program.  Nothing sent.\n"
                     " Linux path: " + s.rig.dir.file("DATA/05990307.023") + "\n"),
            std::string::npos)
      << seen;
  EXPECT_EQ(s.rig.dir.read("DATA/05990307.023"), drop);
  EXPECT_EQ(s.rig.probe_dir(), dir);
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
}

// A BATHY report goes out only with a call sign of letters and digits: a
// bufrs.cfg cut before its texts gives none.
TEST(BathyRun, CallSignMissingOrNotLettersAndDigitsIsRefused) {
  struct Case {
    std::string bufrs_tail;
    const char* line;
  } cases[] = {
      {test::bufrs_text(0, "KAOU").substr(0, 10), " The report has no call sign.  Aborting send."},
      {test::bufrs_text(0, "KA-OU"), " The call sign is not letters and digits.  Aborting send."},
  };
  for (const auto& c : cases) {
    BathyStation s(0);
    s.rig.dir.write("bufrs.cfg", test::bufrs_value(364, 23) + test::bufrs_value(9999, 0) + c.bufrs_tail);
    const std::string dir = s.rig.probe_dir();
    s.rig.keyboard.type(" ");
    std::string seen;
    s.rig.keyboard.on_read = [&] { seen += s.rig.screen.dump(); };
    EXPECT_EQ(s.run(), exit_status::kNothingToSend);
    EXPECT_TRUE(s.load_commands().empty()) << c.line;
    EXPECT_NE(seen.find(c.line), std::string::npos) << seen;
    EXPECT_EQ(s.rig.probe_dir(), dir);
    EXPECT_EQ(s.rig.keyboard.left(), 0u);
  }
}

TEST(TesacRun, LoadsTheCodedMessage) {
  BathyStation s(0);
  std::filesystem::create_directories(s.rig.dir.file("SDATA"));
  s.rig.dir.write("SDATA/TESAC.DAT", "KKXX 07129 1234/ 32530 14515 88870\r\n20000 31500 20010 31450 WTEC\r\n");
  s.rig.keyboard.type("\r");  // the pause after the message is shown
  EXPECT_EQ(s.run("3"), 0);
  EXPECT_EQ(s.load_commands(), std::vector<std::string>{"L1KKXX 07129 1234/ 32530 14515 88870 "
                                                        "20000 31500 20010 31450 WTEC"})
      << s.rig.screen.dump();
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
}

// The message file found under its name in lower case, a group cut by the line
// end joined again, the record shown with the pause, and the load between the
// status read that checks the room and the closing listing's.
TEST(TesacRun, MessageOverTwoLinesIsShownJoinedAndLoaded) {
  BathyStation s(0);
  std::filesystem::create_directories(s.rig.dir.file("sdata"));
  s.rig.dir.write("sdata/tesac.dat", "KKXX 07129 1234/ 32530 14515 8887\r\n1 20000 31500 43500 55555 14321 WTEC\r\n");
  s.rig.keyboard.type("\r");
  std::string at_pause;
  s.rig.keyboard.on_read = [&] { at_pause = s.rig.screen.dump(); };
  EXPECT_EQ(s.run("3"), 0);
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
  EXPECT_NE(at_pause.find("Input record is:"), std::string::npos) << at_pause;
  EXPECT_NE(at_pause.find("Pause - Please enter a blank line"), std::string::npos) << at_pause;
  EXPECT_EQ(s.peer->port->written_text(),
            "?\rG\rS2\rS1\r?\rL1KKXX 07129 1234/ 32530 14515 88871 20000 31500 43500 55555 14321 WTEC\r"
            "?\r" "?\rG\rS2\rS1\r?\r");
}

// A message of 30 levels with blanks between its groups: 608 characters on one
// line, its groups well inside the 600 characters of the text. It is read whole,
// the room it needs shown as its length (and the joining blank of a buffer that
// holds data), its own length and whole text logged; it is too long for the
// buffer, so nothing is loaded.
TEST(TesacRun, AMessageOver600CharactersIsShownAndLoggedWithItsRealLength) {
  std::string message = "KKXX 07129 1234/ 32530 14515 31210 40123 88871";
  for (int i = 0; i < 30; ++i) message += " 2" + std::string(4, char('0' + i % 10)) + " 31500 43500";
  message += " 55555 14321 WTECABCDE";
  ASSERT_EQ(message.size(), 608u);
  const struct {
    int bathy_room;  // 500: the buffer is empty
    const char* needed;
  } cases[] = {{500, " Buffer space needed is: 608   Available is:"},
               {490, " Buffer space needed is: 609   Available is:"}};
  for (const auto& c : cases) {
    BathyStation s(0);
    test::answer_status_reads(*s.peer, c.bathy_room, 426);
    std::filesystem::create_directories(s.rig.dir.file("SDATA"));
    s.rig.dir.write("SDATA/TESAC.DAT", message + "\r\n");
    s.rig.keyboard.type("\r ");  // the pause after the message, the key after "Transmission aborted."
    s.run("3");
    EXPECT_NE(s.rig.screen.dump().find(c.needed), std::string::npos) << c.needed << s.rig.screen.dump();
    EXPECT_TRUE(s.load_commands().empty());
    const std::string log = s.rig.dir.read(std::string(kTransmissionLogName));
    EXPECT_NE(log.find(" TESAC slot=BATHY length=608 "), std::string::npos) << log;
    EXPECT_NE(log.find(" text=|" + message + "|\n"), std::string::npos) << log;
  }
}

// A message whose groups alone run past the 600 characters of the text is
// refused with its reason, never decoded or sent cut.
TEST(TesacRun, AMessageWhoseGroupsRunPast600CharactersIsRefused) {
  const std::string header = "KKXX 07129 1234/ 32530 14515 88871\r\n";
  const struct {
    const char* legend;
    std::string body;
  } cases[] = {
      {"601 characters besides blanks", std::string(601 - 29, '2') + "\r\n"},
      {"a line of 4096 characters", "20000 31500 WTEC" + std::string(4096, ' ') + "X\r\n"},
  };
  for (const auto& c : cases) {
    BathyStation s(0);
    std::filesystem::create_directories(s.rig.dir.file("SDATA"));
    s.rig.dir.write("SDATA/TESAC.DAT", header + c.body);
    s.rig.keyboard.type("\r ");
    EXPECT_EQ(s.run("3"), exit_status::kNothingToSend) << c.legend;
    EXPECT_TRUE(s.load_commands().empty()) << c.legend;
    const std::string screen = s.rig.screen.dump();
    EXPECT_NE(screen.find(" SDATA\\TESAC.DAT holds more than 600 characters besides blanks: not sent."),
              std::string::npos)
        << c.legend << screen;
    EXPECT_NE(screen.find("TESAC.DAT message incorrect.  Aborting send."), std::string::npos) << c.legend;
    EXPECT_EQ(s.rig.keyboard.left(), 0u) << c.legend;
  }
}

// A moored buoy's SHIP report in the coded-message file: the check reads it to
// its end as before (its rows as ever: station pressure in the swell-direction
// slot, 9GGgg in the ice slot, section 2 lost) and below its rows the decoder's
// lines say which groups it does not know and where it put them. A group cut at
// the line end is one group for both. Nothing is loaded, as for any SHIP report
// of the file.
TEST(TesacRun, TheShipCheckOfABuoyReportSaysWhichGroupsItDoesNotKnow) {
  BathyStation s(0);
  std::filesystem::create_directories(s.rig.dir.file("SDATA"));
  s.rig.dir.write("SDATA/TESAC.DAT", "BBXX 62001 01124 99484 70123 46/// /2912 10105 20082 31012 40123 52010 900\r\n"
                                     "54 22200 00103 20302 333 10150 555 11234\r\n");
  // The pauses after the file and after the check, the key after the refusal.
  s.rig.keyboard.type("\r\r ");
  std::string at_pause;  // at the check's pause
  s.rig.keyboard.on_read = [&] {
    if (at_pause.empty() && s.rig.screen.dump().find(" Final ") != std::string::npos) at_pause = s.rig.screen.dump();
  };
  EXPECT_EQ(s.run("3"), exit_status::kNothingToSend);
  EXPECT_TRUE(s.load_commands().empty());
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
  EXPECT_EQ(at_pause.find("Abort!"), std::string::npos) << at_pause;
  EXPECT_NE(at_pause.find(" Final 01124 99484 70123 46/// /2912 10105 2//// 4//// 5//// 7////\n"
                          "       8//// 222// 0//// 2//// 31012 40123 52010 6//// 8//// 90054 00///"),
            std::string::npos)
      << at_pause;
  const std::string lines =
      "\n No slot in the check: 31012 (3PoPoPoPo, station pressure) shown as 3dddd; 90054\n"
      "    (9GGgg, time of observation) shown as cSbDz.\n"
      " In another group's slot: 40123 (4PPPP) as 4PPHH; 52010 (5appp) as 5PPHH.\n"
      " Left out by the check: 20082 (2snTdTdTd); 22200 (222Dsvs); 00103 (0ssTwTwTw);\n"
      "    20302 (2PwPwHwHw).\n"
      " Groups 333 10150 555 11234 do not decode: section 3 (regional) and 5 (national)\n"
      "    groups are not decoded here.\n"
      "Pause - Please enter a blank line";
  EXPECT_NE(at_pause.find(lines), std::string::npos) << at_pause;
}

// A SHIP report the check places whole gets no line of the decoder's.
TEST(TesacRun, TheShipCheckOfAReportItPlacesWholeAddsNothing) {
  BathyStation s(0);
  std::filesystem::create_directories(s.rig.dir.file("SDATA"));
  s.rig.dir.write("SDATA/TESAC.DAT", "BBXX ABCD 31124 99123 51234 41598 31012 10123 29085 40123 52010 70222 81234\r\n"
                                     "22214 01234 20101 31212 40101 50202 61234 81111 ICE 12345\r\n");
  s.rig.keyboard.type("\r\r ");
  std::string at_pause;
  s.rig.keyboard.on_read = [&] {
    if (at_pause.empty() && s.rig.screen.dump().find(" Final ") != std::string::npos) at_pause = s.rig.screen.dump();
  };
  EXPECT_EQ(s.run("3"), exit_status::kNothingToSend);
  EXPECT_NE(at_pause.find(" Final 31124"), std::string::npos) << at_pause;
  EXPECT_NE(at_pause.find(" 00///\nPause - Please enter a blank line"), std::string::npos) << at_pause;
}

TEST(TesacRun, IncorrectMessageIsNotLoaded) {
  BathyStation s(0);
  std::filesystem::create_directories(s.rig.dir.file("SDATA"));
  s.rig.dir.write("SDATA/TESAC.DAT", "KKXX 07129 1234/ 32530 14515 WTEC\r\n");  // no section-2 indicator
  s.rig.keyboard.type("\r ");
  EXPECT_EQ(s.run("3"), exit_status::kNothingToSend);
  EXPECT_TRUE(s.load_commands().empty());
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
}

}  // namespace
}  // namespace morb
