#include "devices/journal_terminal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/system_config.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "support/fake_clock.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

// 2027-01-02 15:04:05 UTC.
constexpr int64_t kStartUs = 1798902245LL * 1000000;

// A journal into a temporary file, read back whole.
struct Journal {
  Journal() : file(std::tmpfile()), journal(file, clock, screen) {}
  ~Journal() { std::fclose(file); }
  std::string text() {
    std::fflush(file);
    std::string out;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) out += char(c);
    return out;
  }
  test::FakeClock clock{kStartUs};
  ScreenBuffer screen;
  std::FILE* file;
  JournalTerminal journal;
};

TEST(JournalStamp, IsUtcSecondsWithZoneAndABlank) {
  EXPECT_EQ(journal_stamp(kStartUs + 999999), "2027-01-02T15:04:05Z ");
  EXPECT_EQ(journal_stamp(0), "1970-01-01T00:00:00Z ");
}

TEST(JournalTerminal, PrintsEachRowThatShowsSomethingOnceTrailingBlanksTrimmed) {
  Journal j;
  j.screen.write_at(3, 5, "Loading   ", 7, 0);
  j.screen.write_at(1, 1, "Title", 7, 0);
  j.journal.present(j.screen);
  j.journal.present(j.screen);  // nothing new: nothing printed
  j.clock.advance_ms(2000);
  j.screen.write_at(3, 13, "done", 7, 0);  // the row grows: printed again, whole
  j.screen.write_at(1, 1, "Title", 7, 0);  // written again, the same: not printed
  j.journal.present(j.screen);
  EXPECT_EQ(j.text(),
            "2027-01-02T15:04:05Z Title\n"
            "2027-01-02T15:04:05Z     Loading\n"
            "2027-01-02T15:04:07Z     Loading done\n");
}

TEST(JournalTerminal, AScrolledScreenPrintsOnlyTheRowsThatCameIn) {
  Journal j;
  j.screen.go_to(1, 1);
  for (int i = 1; i <= 25; ++i) {
    if (i > 1) j.screen.new_line();
    j.screen.write_plain("line " + std::to_string(i));
  }
  j.journal.present(j.screen);
  const size_t before = j.text().size();
  for (int i = 26; i <= 28; ++i) {
    j.screen.new_line();
    j.screen.write_plain("line " + std::to_string(i));
  }
  j.journal.present(j.screen);
  EXPECT_EQ(j.text().substr(before),
            "2027-01-02T15:04:05Z line 26\n"
            "2027-01-02T15:04:05Z line 27\n"
            "2027-01-02T15:04:05Z line 28\n");
}

TEST(JournalTerminal, BytesOfAFileReachTheJournalAsTheScreenShowsThem) {
  Journal j;
  j.screen.write_at(2, 1, std::string("A\x1b[2J\x07" "B\x01\xe9", 9), 7, 0);
  j.journal.present(j.screen);
  j.journal.line(std::string("after\x1b]0;x\x07", 11));
  EXPECT_EQ(j.text(),
            "2027-01-02T15:04:05Z A?[2J?B??\n"
            "2027-01-02T15:04:05Z after?]0;x?\n");
}

TEST(JournalTerminal, AKeyIsThereWhenTheProgramWaitsForOneAndTheScreenIsShownFirst) {
  Journal j;
  EXPECT_FALSE(j.journal.waiting());  // polls for ESC find nothing
  j.screen.write_at(5, 1, "Hit any key to continue>", 7, 0);
  EXPECT_TRUE(j.journal.wait_us(60000000));
  EXPECT_EQ(j.clock.slept_us, 0);  // never waited
  EXPECT_EQ(j.text(), "2027-01-02T15:04:05Z Hit any key to continue>\n");
  EXPECT_TRUE(j.journal.waiting());
  EXPECT_EQ(j.journal.read(), JournalTerminal::kKeyGiven);
  EXPECT_FALSE(j.journal.waiting());
  EXPECT_FALSE(take_escape(j.journal));
}

// The console's prompts on the journal: no key typed, nothing waited for, each
// question printed with the answer taken.
TEST(JournalTerminal, PromptsAnswerAtOnceAndShowTheirAnswers) {
  Journal j;
  test::FakePrinter printer;
  SystemConfig system;
  Settings settings;
  Console con(j.screen, j.journal, j.journal, j.clock, printer, system, settings);
  con.unattended = true;
  EXPECT_FALSE(ask_yes_no(con, "Initialization of GOES is indicated.  Do you want to do it now"));
  EXPECT_TRUE(ask_yes_no(con, "Do you want to abort program", true));
  show_message(con, "No MET data.  Aborting send.", 1, 0);
  EXPECT_FALSE(check_escape(con, true));
  EXPECT_EQ(j.clock.slept_us, 0);
  EXPECT_EQ(j.text(),
            "2027-01-02T15:04:05Z Initialization of GOES is indicated.  Do you want to do it now(Y/N)>N\n"
            "2027-01-02T15:04:05Z Do you want to abort program(Y/N)>Y\n"
            "2027-01-02T15:04:05Z No MET data.  Aborting send.\n"
            "2027-01-02T15:04:05Z Hit any key to continue>\n"
            "2027-01-02T15:04:05Z Hit any key to continue>\n");
}

}  // namespace
}  // namespace morb
