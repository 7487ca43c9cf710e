#include "base/transmission_log.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "devices/file_system.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

TEST(TransmissionLog, OneLinePerAttemptWithControlCharactersShown) {
  LoadAttempt a{"BATHY", "BATHY", 321, "JJYY 12\r\x03 99", true, ""};
  // 2026-12-31 10:15:03 UTC
  EXPECT_EQ(transmission_log_line(1798712103, a, load_result_text(-1, "Serial device /dev/x does not exist")),
            "2026-12-31 10:15:03 BATHY slot=BATHY length=321 result=failed: Serial device /dev/x does not exist "
            "text=|JJYY 12^M^C 99|\n");
}

TEST(TransmissionLog, ResultTexts) {
  EXPECT_EQ(load_result_text(0, "ignored"), "sent");
  EXPECT_EQ(load_result_text(1, ""), "failed: the transmitter needs its initialisation");
  EXPECT_EQ(load_result_text(-2, ""), "failed: not enough room in the transmitter buffer");
  EXPECT_EQ(load_result_text(-1, ""), "failed: no valid answer from the transmitter");
  EXPECT_EQ(load_result_text(-1, "line\nbreak"), "failed: line\nbreak");
  LoadAttempt a{"MET", "MET", 1, "", true, ""};
  EXPECT_EQ(transmission_log_line(0, a, "failed: line\nbreak"),
            "1970-01-01 00:00:00 MET slot=MET length=1 result=failed: line break text=||\n");
}

TEST(TransmissionLog, AppendsToTheFile) {
  test::TempDir dir;
  const std::string path = dir.file("morb-transmissions.log");
  EXPECT_EQ(append_transmission_log(posix_file_system(), path, "one\n"), 0);
  EXPECT_EQ(append_transmission_log(posix_file_system(), path, "two\n"), 0);
  EXPECT_EQ(dir.read("morb-transmissions.log"), "one\ntwo\n");
  EXPECT_NE(append_transmission_log(posix_file_system(), dir.file("no-such-dir/log"), "x\n"), 0);
}

// The record's last load line decides: an intent with nothing after it is a
// load that ended with the program; any outcome settles it. Lines of other
// kinds or records, lines of older runs (no record) and clock lines never do.
TEST(TransmissionLog, AnIntentIsUnresolvedUntilItsOutcome) {
  const std::string intent = "2026-12-31 10:15:03 MET slot=MET length=9 record=MET.DAT:2612311000:ABCD "
                             "result=intent text=|BBXX ABCD|\n";
  const std::string sent = "2026-12-31 10:15:09 MET slot=MET length=9 record=MET.DAT:2612311000:ABCD "
                           "result=sent text=|BBXX ABCD|\n";
  const std::string failed = "2026-12-31 10:16:00 MET slot=MET length=9 record=MET.DAT:2612311000:ABCD "
                             "result=failed: no valid answer from the transmitter text=| result=intent|\n";
  const std::string older = "2026-12-30 08:00:00 MET slot=MET length=9 result=intent text=|BBXX|\n";
  const std::string clock = "2026-12-31 10:15:05 CLOCK source=GPS read=x line_ms=1.0 offset_ms=0 step_s=+0.1\n";
  const std::string bathy = "2026-12-31 10:20:00 BATHY slot=BATHY length=9 record=MET.DAT:2612311000:ABCD "
                            "result=sent text=|JJYY|\n";
  // A decode warning of the same record, its fault holding what a load line holds.
  const std::string warning = decode_warning_line(1798712102, "MET", "MET.DAT:2612311000:ABCD", "59012",
                                                  "x result=sent text=|BBXX|");
  struct Case {
    const char* legend;
    std::string log;
    std::optional<std::string> when;
  };
  const Case cases[] = {
      {"no log", "", std::nullopt},
      {"intent last", sent + intent, "2026-12-31 10:15:03"},
      {"intent, then other lines", intent + clock + bathy + older, "2026-12-31 10:15:03"},
      {"intent, then a decode warning", intent + warning, "2026-12-31 10:15:03"},
      {"a decode warning, then sent", warning + intent + sent, std::nullopt},
      {"a decode warning only", warning, std::nullopt},
      {"intent, then sent", intent + clock + sent, std::nullopt},
      {"intent, then failed", intent + failed, std::nullopt},
      {"intent without its line end", sent + intent.substr(0, intent.size() - 1), "2026-12-31 10:15:03"},
      {"an overlong line between", intent + std::string(5000, 'x') + " result=sent\n", "2026-12-31 10:15:03"},
      {"intent of another record", std::string(intent).replace(63, 4, "1100"), std::nullopt},
      {"older lines only", older + clock, std::nullopt},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string path = dir.file("morb-transmissions.log");
    if (!c.log.empty()) dir.write("morb-transmissions.log", c.log);
    EXPECT_EQ(unresolved_intent(posix_file_system(), path, "MET", "MET.DAT:2612311000:ABCD"), c.when) << c.legend;
  }
}

// A group that does not decode: one line, readable by the technician, that no
// reader of load lines takes for one (no report text, no result).
TEST(TransmissionLog, DecodeWarningLines) {
  const std::string line = decode_warning_line(1798712103, "MET", "MET.DAT:2612311000:AB CD", "59012",
                                               "5appp, pressure tendency: characteristic 9 is not in code table 0200");
  EXPECT_EQ(line,
            "2026-12-31 10:15:03 DECODE MET record=MET.DAT:2612311000:AB_CD group=59012 fault=5appp, pressure "
            "tendency: characteristic 9 is not in code table 0200\n");
  EXPECT_EQ(logged_text(line), std::nullopt);
  // A group of the observer's bytes and a fault quoting them stay one line
  // without a text field; a report that ended before its group names none.
  const std::string odd = decode_warning_line(0, "TESAC", "", "a|b\tc", "\"x\ny\" text=|z|");
  EXPECT_EQ(odd, "1970-01-01 00:00:00 DECODE TESAC record=- group=a|b_c fault=\"x y\" text= z \n");
  EXPECT_EQ(logged_text(odd), std::nullopt);
  EXPECT_NE(decode_warning_line(0, "BATHY", "drop:x", "", "ends").find(" group=- fault=ends\n"), std::string::npos);
}

TEST(TransmissionLog, RecordNamesAreOneWord) {
  EXPECT_EQ(record_name("MET.DAT:2612311000:AB CD"), "MET.DAT:2612311000:AB_CD");
  EXPECT_EQ(record_name("drop:\x01\x7f."), "drop:__.");
  LoadAttempt a{"BATHY", "BATHY", 5, "JJYY", true, record_name("drop:05261231.023")};
  EXPECT_EQ(transmission_log_line(0, a, std::string(kIntentResult)),
            "1970-01-01 00:00:00 BATHY slot=BATHY length=5 record=drop:05261231.023 result=intent text=|JJYY|\n");
}

}  // namespace
}  // namespace morb
