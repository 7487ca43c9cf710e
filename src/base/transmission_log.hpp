#pragma once
// The transmission log of a station (morb-transmissions.log): one line for every
// attempt to load a report into the transmitter, appended, so that a technician
// can see what was sent, when, and what became of it.
//
//   2026-12-31 10:15:03 SHIP slot=MET length=187 result=sent text=|BBXX ABCD ...|
//   2026-12-31 10:20:41 BATHY slot=BATHY length=321 result=failed: no valid answer text=|JJYY ...|
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

inline constexpr std::string_view kTransmissionLogName = "morb-transmissions.log";

struct LoadAttempt {
  std::string kind;  // the report's name for the operator: "MET" (a SHIP report), "BATHY", "TESAC"
  std::string slot;  // the transmitter buffer: "MET" or "BATHY"
  int16_t length = 0;  // buffer space the report needs, as declared
  std::string text;  // the items handed to the transmitter, blank-separated
  bool started = false;  // a load was prepared since the last entry
};

// The result of a load in words: "sent", or "failed: " and why.
std::string load_result_text(int16_t status, std::string_view error);

// One line of the log (with its newline). utc_seconds is the PC clock; control
// characters of the text are written as ^X, so an entry is always one line.
std::string transmission_log_line(int64_t utc_seconds, const LoadAttempt& attempt, std::string_view result);

// Appends line to the log at path in one write and flushes it to disk. 0 or the
// errno of the failing step.
int append_transmission_log(const std::string& path, std::string_view line);

}  // namespace morb
