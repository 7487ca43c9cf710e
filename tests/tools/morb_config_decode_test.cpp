// morb-config decode run in-process: the report from the arguments, standard
// input or a line of the transmission log; its exit statuses.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "base/transmission_log.hpp"
#include "commands.hpp"
#include "support/fakes.hpp"

namespace morb::config {
namespace {

struct Decoded {
  int status;
  std::string out, err;
};

Decoded decode(Args args, const std::string& input = "") {
  std::istringstream in(input);
  std::streambuf* const old = std::cin.rdbuf(in.rdbuf());
  std::ostringstream out, err;
  args.insert(args.begin(), "decode");
  const int status = run(args, out, err);
  std::cin.rdbuf(old);
  return {status, out.str(), err.str()};
}

constexpr const char* kGoodBathy = "JJXX 01015 1200/ 11000 00000 88888 00100 50100 ABC1";

TEST(MorbConfigDecode, PrintsOneGroupALineAndExitsZeroWhenAllDecode) {
  const Decoded d = decode({kGoodBathy});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.err, "");
  // The form, then every group of the report.
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 1 + 9);
  EXPECT_NE(d.out.find("50100  zzTTT, depth and temperature: depth 50 m; temperature 10.0 degC\n"), std::string::npos)
      << d.out;
  // The groups as separate arguments read the same.
  EXPECT_EQ(decode({"JJXX", "01015", "1200/", "11000", "00000", "88888", "00100", "50100", "ABC1"}).out, d.out);
}

TEST(MorbConfigDecode, ABrokenGroupIsNamedAndExitsOne) {
  const Decoded d = decode({"BBXX ABC 01004 99100 11000 41598 31012 59012"});
  EXPECT_EQ(d.status, 1);
  EXPECT_EQ(d.err, "morb-config: group 59012 does not decode: characteristic 9 is not in code table 0200\n");
  EXPECT_NE(d.out.find("59012  5appp, pressure tendency: DOES NOT DECODE"), std::string::npos) << d.out;
}

TEST(MorbConfigDecode, StandardInput) {
  EXPECT_EQ(decode({"-"}, std::string(kGoodBathy) + "\n").status, 0);
  EXPECT_EQ(decode({"-"}, "").status, 1);  // an empty report does not decode
}

TEST(MorbConfigDecode, TheNthEntryOfTheTransmissionLog) {
  test::TempDir dir;
  LoadAttempt a;
  a.kind = a.slot = "BATHY";
  a.text = kGoodBathy;
  LoadAttempt met;
  met.kind = met.slot = "MET";
  met.text = "BBXX ABC 01002";
  dir.write(std::string(kTransmissionLogName),
            transmission_log_line(0, a, "intent") + "2000-01-01 00:00:00 not a load line\n" +
                transmission_log_line(0, met, "sent"));
  EXPECT_EQ(decode({"--log", "1", dir.path()}).status, 0);
  const Decoded third = decode({"--log", "3", dir.path()});
  EXPECT_EQ(third.status, 1);
  EXPECT_NE(third.err.find("group 01002"), std::string::npos) << third.err;
  EXPECT_NE(decode({"--log", "2", dir.path()}).err.find("holds no report text"), std::string::npos);
  EXPECT_NE(decode({"--log", "4", dir.path()}).err.find("has 3 lines, no line 4"), std::string::npos);
  EXPECT_EQ(decode({"--log", "1", dir.file("nowhere")}).status, 1);
}

// A load's decode warning is no entry with a report: --log N names the lines
// around it as before and says the warning holds no report text.
TEST(MorbConfigDecode, ADecodeWarningLineHoldsNoReport) {
  test::TempDir dir;
  LoadAttempt met;
  met.kind = met.slot = "MET";
  met.text = "BBXX ABC 01002";
  dir.write(std::string(kTransmissionLogName),
            decode_warning_line(0, "MET", "MET.DAT:x", "01002", "YYGGiw: text=|BBXX ABC|") +
                transmission_log_line(0, met, "intent"));
  const Decoded warning = decode({"--log", "1", dir.path()});
  EXPECT_EQ(warning.status, 1);
  EXPECT_NE(warning.err.find("holds no report text"), std::string::npos) << warning.err;
  EXPECT_NE(decode({"--log", "2", dir.path()}).err.find("group 01002"), std::string::npos);
}

TEST(MorbConfigDecode, UsageErrorsExitTwo) {
  for (const Args& args : {Args{}, Args{"--log"}, Args{"--log", "0"}, Args{"--log", "x"}, Args{"--log", "1", "a", "b"},
                           Args{"--frobnicate"}, Args{"-", "more"}}) {
    const Decoded d = decode(args);
    EXPECT_EQ(d.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(d.err.find("Usage: morb-config decode"), std::string::npos);
  }
}

}  // namespace
}  // namespace morb::config
