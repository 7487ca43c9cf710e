#include "base/transmission_log.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(append_transmission_log(path, "one\n"), 0);
  EXPECT_EQ(append_transmission_log(path, "two\n"), 0);
  EXPECT_EQ(dir.read("morb-transmissions.log"), "one\ntwo\n");
  EXPECT_NE(append_transmission_log(dir.file("no-such-dir/log"), "x\n"), 0);
}

}  // namespace
}  // namespace morb
