#pragma once
// The transmission log of a station (morb-transmissions.log): one line for every
// attempt to load a report into the transmitter, appended, so that a technician
// can see what was sent, when, and what became of it. Before the first byte of a
// load goes out, an intent line names the record; its outcome line follows. An
// intent that no outcome follows is a load that ended with the program (kill -9,
// a power cut): the transmitter may have taken it.
//
//   2026-12-31 10:15:03 MET slot=MET length=187 record=MET.DAT:2612311000:ABCD result=intent text=|BBXX ABCD ...|
//   2026-12-31 10:15:05 MET slot=MET length=187 record=MET.DAT:2612311000:ABCD result=sent text=|BBXX ABCD ...|
//   2026-12-31 10:20:41 BATHY slot=BATHY length=321 record=drop:05261231.023 result=failed: no valid answer text=|JJYY ...|
//
// A group of a report that would not decode ashore is said before its load, one
// line a group (the report is loaded as written all the same):
//
//   2026-12-31 10:15:02 DECODE MET record=MET.DAT:2612311000:ABCD group=59012 fault=5appp, pressure tendency: ...
//
// Its first word is no report kind and it holds no report text, so the readers
// of load lines pass it by. Lines of older runs carry no record and are never
// taken for an intent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morb {

class FileSystem;

inline constexpr std::string_view kTransmissionLogName = "morb-transmissions.log";

struct LoadAttempt {
  std::string kind;  // the report's name for the operator: "MET" (a SHIP report), "BATHY", "TESAC"
  std::string slot;  // the transmitter buffer: "MET" or "BATHY"
  int16_t length = 0;  // the message's own length: the room shown as needed without its joining blank
  std::string text;  // the items handed to the transmitter, blank-separated
  bool started = false;  // a load was prepared since the last entry
  std::string record;  // what the report was made from (see record_name); empty: not named
};

// The result of a load in words: "sent", or "failed: " and why.
std::string load_result_text(int16_t status, std::string_view error);

// One line of the log (with its newline). utc_seconds is the PC clock; control
// characters of the text are written as ^X, so an entry is always one line.
std::string transmission_log_line(int64_t utc_seconds, const LoadAttempt& attempt, std::string_view result);

inline constexpr std::string_view kIntentResult = "intent";

// The line (with its newline) for a group of the kind's report made from record
// that does not decode ashore: the group as a word (see record_name, "-" when
// the report ended before it) and why, its bars and control characters as
// blanks.
std::string decode_warning_line(int64_t utc_seconds, std::string_view kind, std::string_view record,
                                std::string_view group, std::string_view fault);

// A record's name as a log line carries it: one word, every byte outside
// printable ASCII and every blank as '_'.
std::string record_name(std::string_view record);

// The time ("YYYY-MM-DD HH:MM:SS", UTC) of the intent line that is the last
// line of the log at path for this kind and record, when no outcome followed
// it; nullopt when an outcome came last, the log never names the record, or
// there is no log. Lines longer than any this program writes are skipped.
std::optional<std::string> unresolved_intent(FileSystem& files, const std::string& path, std::string_view kind,
                                             std::string_view record);

// The report text of a load line (between "text=|" and the last "|"), as
// written (control characters as ^X); nullopt for a line without one.
std::optional<std::string> logged_text(std::string_view line);

// Appends line to the log at path in one write and flushes it to disk. 0 or the
// errno of the failing step (EACCES for a link the log may not be written
// through).
int append_transmission_log(FileSystem& files, const std::string& path, std::string_view line);

}  // namespace morb
