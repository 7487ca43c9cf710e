#pragma once
// The coded-message file (SDATA\TESAC.DAT): a finished coded message left by
// another program of the suite, read, recognised by its first group, decoded into
// the report values and ProfileMessage, and loaded as a TESAC report.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/file_access.hpp"
#include "devices/status.hpp"
#include "reports/message_config.hpp"
#include "reports/profile_message.hpp"
#include "reports/report.hpp"

namespace morb {

constexpr int32_t kMessageTypeNnxx = 15;
constexpr int32_t kMessageTypeCurrentProfile = 11;  // a TESAC message with a current profile

// Profile kinds of a message read from the file.
namespace profile_kind {
constexpr int16_t kShip = 0;
constexpr int16_t kTemperatureSalinity = 1;
constexpr int16_t kTemperature = 2;
constexpr int16_t kSalinity = 3;
constexpr int16_t kCurrent = 4;
constexpr int16_t kBathy = 5;
}  // namespace profile_kind

// A coded message as read and decoded: status kOk when it was recognised and
// reads correctly (report.message_type() says the kind), kFailed otherwise with
// message_type 0.
struct CodedMessage {
  Status status = Status::kFailed;
  std::string text{};     // compacted and upper-cased; a SHIP report as its check left it
  ReportValues report{};  // the values given, with what the message gives
  ProfileMessage profile{};
  std::string why{};  // for a message refused for a reason of its own: the line that says it
};

// Decodes a compacted, upper-cased coded message (600 characters, blank-filled)
// by its first group, over the values report. current_year: years since 1900,
// for the year digit. A SHIP report is recognised and left to the SHIP check.
CodedMessage decode_coded_text(std::string_view text, int16_t current_year, const ReportValues& report);

// Decodes a coded message as the file gives it (blanks and case as in the
// file): compacts it to its first 600 characters besides blanks, upper-cases
// it, recognises its kind and, for a SHIP report, runs the SHIP check on the
// screen, the report as the blanks separate its groups read as ashore. The year digit is
// read against the PC clock. A refusal with a reason of its own is said on the
// screen.
CodedMessage decode_coded_message(FileAccess& files, std::string_view raw, const ReportValues& report);

// Reads the file name (a DOS name, upper-cased) line by line, in blocks, shows
// it, pauses for the operator, and decodes it. The 600 characters of the text
// hold the message without its blanks: a message whose groups run past them (or a
// line of over 4096 characters or more) is refused with a line that says so, never
// decoded cut. An open or read failure is first shown through the file-error
// dialog; the values are then returned as given.
CodedMessage read_coded_message(FileAccess& files, std::string_view name, const ReportValues& report);

// The TESAC report of the groups in p.
Report tesac_report(const ProfileMessage& p, std::string_view call_sign);

// The report a decoded message goes out as: a TESAC report, or for a BATHY
// message from the file the BATHY report it holds. None for a message this
// program does not compose (NNXX, SHIP).
std::optional<Report> coded_message_report(const ReportValues& report, const ProfileMessage& p);

}  // namespace morb
