#pragma once
// The coded-message file (SDATA\TESAC.DAT): a finished coded message left by
// another program of the suite, read, recognised by its first group, decoded into
// the report values and ProfileMessage, and loaded as a TESAC report.
#include <cstdint>
#include <string_view>
#include <vector>

#include "reports/message_config.hpp"
#include "reports/profile_message.hpp"

namespace morb {

struct Morb;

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

// Decodes a compacted, upper-cased coded message (600 characters, blank-filled)
// into report and p, by its first group. current_year: years since 1900, for the
// year digit. Returns 0 when recognised and read (message_type says the kind; a
// SHIP report is left to the SHIP check), -1 otherwise with message_type 0.
int16_t decode_coded_text(std::string_view text, int16_t current_year, ReportValues& report, ProfileMessage& p);

// Decodes a coded message held in m.message (count characters in use, blanks
// and case as in the file): compacts and upper-cases it, recognises its kind and
// fills m.report and m.profile. status 0 when it was recognised and reads
// correctly; -1 otherwise, with message_type 0.
void decode_coded_message(Morb& m, int16_t& status);

// Reads the file name (a DOS name, upper-cased) line by line into m.message,
// shows it, pauses for the operator, and decodes it. status 0 or -1; an open or
// read failure is first shown through the file-error dialog.
void read_coded_message(Morb& m, std::string_view name, int16_t& status);

// Characters and items of the TESAC report in m.profile.
int16_t tesac_message_length(const Morb& m);
std::vector<ReportItem> tesac_items(const Morb& m);

// Loads the message read by read_coded_message: a TESAC report, or for a BATHY
// message from the file the BATHY report it holds. A message that this program
// does not compose (NNXX) is not loaded: status -1 with a line to the operator.
// status (out): 0 when the transmitter took it, otherwise the loader's status.
void load_tesac_message(Morb& m, int16_t& status);

}  // namespace morb
