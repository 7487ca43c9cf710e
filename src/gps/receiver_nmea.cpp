#include "gps/receiver_nmea.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/clock_convert.hpp"
#include "console/console.hpp"
#include "gps/gps_reading.hpp"
#include "gps/gps_transport.hpp"
#include "gps/nmea_epoch.hpp"

namespace morb {

namespace {

constexpr int64_t kUsPerS = 1000000;
constexpr size_t kMaxSeenChars = 72;  // "Seen: " and the names within one row

// Characters from..from+2 (1-based) of the receiver name.
bool name_says(const GpsConfig& g, size_t from, std::string_view word) {
  const std::string& name = g.gps_name;
  return name.size() >= from - 1 + word.size() && name.compare(from - 1, word.size(), word) == 0;
}

SentencePreference preference_of(const GpsConfig& g) {
  SentencePreference p;
  p.rmc = name_says(g, 10, "RMC");
  p.zda = g.gps_kind == 1 || g.gps_kind == 2 || name_says(g, 16, "ZDA");
  // Kind 7 named without ZDA has always put a time of day on the PC's own date.
  p.date_needed = p.zda || p.rmc;
  return p;
}

// The names of the sentences read ("GPGSV GPGSA"), each once, within a row.
void note_seen(std::string& seen, std::string_view name) {
  if (name.empty() || seen.size() + name.size() + 1 > kMaxSeenChars) return;
  for (size_t at = 0; (at = seen.find(name, at)) != std::string::npos; at += name.size()) {
    const bool starts = at == 0 || seen[at - 1] == ' ';
    const bool ends = at + name.size() == seen.size() || seen[at + name.size()] == ' ';
    if (starts && ends) return;
  }
  if (!seen.empty()) seen += ' ';
  seen += name;
}

// The sentences used ("GNRMC GNZDA") are those the set-up names.
bool names_preferred(const std::string& used, const SentencePreference& p) {
  std::string types;
  for (size_t at = 2; at + 3 <= used.size(); at += 6) types += used.substr(at, 3);
  return types == std::string(p.rmc ? "RMC" : "GGA") + (p.zda ? "ZDA" : "");
}

// What the reading knows so far of why no epoch gave a time.
struct Reasons {
  std::vector<std::string> last;  // the last epoch's, or the last unreadable sentence's
  int16_t unreadable_length = 0;  // a wanted sentence that could not be read, as the last word
  std::string seen;
};

// The fix the PC clock is set from: the epoch's time (its fraction kept) placed
// at the start of the burst that brought it, the receiver's delay added.
GpsFix fix_from(const EpochJudgement& j, int64_t start_us, int64_t now_us, int32_t offset_ms, GpsFix fix) {
  const int64_t of_day_us = int64_t(j.second_of_day) * kUsPerS + j.micros;
  int64_t day_us = 0;
  if (j.dated) {
    day_us = days_from_civil(j.date.year, j.date.month, j.date.day) * 86400 * kUsPerS;
  } else {  // a time of day on the PC's date
    BrokenDownTime midnight = fix.calendar;
    midnight.hour = midnight.minute = midnight.second = 0;
    day_us = int64_t(utc_to_seconds(midnight, 0)) * kUsPerS;
  }
  fix.offset_us = int64_t(offset_ms) * 1000;
  fix.anchor_utc_us = day_us + of_day_us + fix.offset_us;
  fix.anchor_mono_us = start_us;
  fix.line_us = now_us - start_us;
  fix.source = "GPS:" + j.used;
  std::replace(fix.source.begin(), fix.source.end(), ' ', '+');
  // The whole seconds as they stand now.
  const int64_t now_s = (fix.anchor_utc_us + (now_us - start_us)) / kUsPerS;
  seconds_to_utc(int32_t(now_s), fix.time);
  fix.seconds = int32_t(now_s);
  if (j.dated) fix.calendar = fix.time;
  else fix.time.year = 0;  // a time of day: it goes on the PC's date
  fix.receiver_time = fix.seconds;
  fix.quality = j.quality;
  if (j.has_satellites) fix.satellites = j.satellites;
  if (j.has_position) fix.position = j.position;
  fix.time_read = true;
  fix.trouble.clear();
  return fix;
}

// A receiver reports in bursts: the sentences of its cycle one after another,
// then a quiet line until the next cycle. A second is placed at the start of the
// burst that brings it; a burst whose start was not seen (the port opened during
// it, no quiet before it) or that named another second first places none.
struct Burst {
  bool seen = false;
  int64_t start_us = 0;  // when its first character's start bit came
  int32_t second = -1;   // the first second a sentence of it named
  bool mixed = false;    // it named another second before
};

// The quiet that tells two bursts apart: longer than any pause a receiver makes
// between the sentences of one cycle.
int64_t burst_quiet_us(int64_t char_us) { return std::max<int64_t>(20000, 10 * char_us); }
constexpr int64_t kStaleEpochUs = 500000;

}  // namespace

GpsFix NmeaReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  Clock& clock = link.console.clock;
  const SentencePreference preference = preference_of(link.config);
  std::array<char, kNmeaLineCapacity> buffer{};
  const std::span<char> line(buffer.data(), buffer.size());
  Reasons reasons;
  reasons.last = std::move(fix.refused);
  fix.refused.clear();
  Epoch epoch;
  unsigned sent_before = 0;    // the types of the receiver's last epoch
  int32_t judged_second = -1;  // sentences of the second judged are passed over
  const int64_t char_us = gps_char_us(link.config);
  Burst burst;
  bool epoch_placed = false;  // the epoch gathered began a burst whose start was seen
  fix.quality = 0;
  fix.time_read = false;

  // Judges the epoch gathered; true when it gives the time.
  auto judge = [&](int64_t now_us) {
    const EpochJudgement j = judge_epoch(epoch, preference);
    sent_before = epoch.types();
    judged_second = epoch.second_of_day();
    const int64_t first_us = epoch.first_arrival_us();
    const Epoch judged = epoch;
    epoch = Epoch{};
    if (j.usable && !epoch_placed) {
      reasons.last = {"PC clock not set: the start of the receiver's second was not seen."};
      reasons.unreadable_length = 0;
      return false;
    }
    if (j.usable) {
      fix = fix_from(j, first_us, now_us, link.offset_ms, fix);
      // Named where they are not the ones the set-up names.
      if (!names_preferred(j.used, preference)) fix.sentences_used = j.used;
      return true;
    }
    reasons.last = j.why;
    reasons.unreadable_length = 0;
    // A named sentence that came but could not be read says more than what it
    // left missing.
    for (EpochType t : {preference.rmc ? kEpochRmc : kEpochGga, preference.zda ? kEpochZda : kEpochRmc}) {
      const Epoch::Part& part = judged.part(t);
      if (part.present && part.reading.unreadable) {
        reasons.last = {"PC clock not set: a " + part.name.substr(2) + " sentence could not be read."};
        reasons.unreadable_length = int16_t(part.length);
      }
    }
    return false;
  };
  auto give_up = [&](Status why) {
    status = why;
    fix.quality = 0;
    fix.time_read = false;
    if (why == kGpsNoAnswer) {
      fix.trouble = {"PC clock not set: the receiver is silent."};
      if (!reasons.last.empty())
        fix.trouble.push_back("Before it fell silent: " + reasons.last[0].substr(sizeof("PC clock not set: ") - 1));
    } else if (why != kGpsEscape) {
      fix.trouble = reasons.last.empty()
                        ? std::vector<std::string>{"PC clock not set: no time-bearing sentence (RMC, GGA, GNS, ZDA) came.",
                                                   "Seen: " + (reasons.seen.empty() ? std::string("no sentence") : reasons.seen)}
                        : reasons.last;
      if (reasons.unreadable_length > 0) status = status_of(reasons.unreadable_length);
    }
    return fix;
  };

  for (;;) {
    // The time is up: an epoch still being gathered is not judged half read.
    if (clock.monotonic_us() >= link.ends_us) return give_up(Status::kOk);
    const auto [count, received, timing] = link.transport.read_line(link, line);
    const int64_t now_us = clock.monotonic_us();
    if (count > kLineTimeout && timing.quiet_before_us >= burst_quiet_us(char_us)) {
      // A new reporting cycle half a second or more after the second gathered
      // began: that second is whole (a receiver that pauses within its cycle
      // pauses for less), and it is judged before it grows stale.
      if (!epoch.empty() && now_us - epoch.first_arrival_us() >= kStaleEpochUs && judge(now_us)) break;
      burst = {true, timing.first_us - char_us, -1, false};
    }
    if (count == kLineEscape) return give_up(kGpsEscape);
    if (count <= kLineTimeout) {
      // A whole second read before the receiver fell silent still counts.
      if (!epoch.empty() && judge(now_us)) break;
      return give_up(kGpsNoAnswer);
    }
    const std::string_view text(buffer.data(), std::min(received, buffer.size()));
    if (mode == kGpsInteractive) gps_echo(link, text);
    if (received >= buffer.size() - 1) {  // longer than any receiver sends: a cut, never parsed
      note_seen(reasons.seen, "(too long)");
      continue;
    }
    NmeaFields fields;
    const SentenceCheck check = split_sentence(text, fields);
    if (check == SentenceCheck::kBadChecksum) {
      note_seen(reasons.seen, std::string(fields.name.empty() ? "?" : fields.name) + "(checksum)");
      continue;
    }
    if (check != SentenceCheck::kGood && check != SentenceCheck::kUnchecked) continue;
    note_seen(reasons.seen, fields.name);
    if (epoch_type_of(fields.type) == 0) continue;
    const NmeaReading reading = read_sentence_fields(fields);
    if (!reading.has_time || reading.unreadable) {
      if (reading.unreadable) {
        const bool wanted = fields.type == (preference.rmc ? "RMC" : "GGA") || (preference.zda && fields.type == "ZDA");
        if (wanted) {
          reasons.last = {"PC clock not set: a " + std::string(fields.type) + " sentence could not be read."};
          reasons.unreadable_length = int16_t(received);
        }
      }
      if (!reading.has_time) continue;
    }
    const bool burst_began_here = burst.second == -1 || burst.second == reading.second_of_day;
    if (burst.second == -1) burst.second = reading.second_of_day;
    if (!burst_began_here) burst.mixed = true;
    if (reading.second_of_day == judged_second) continue;
    if (!epoch.empty() && reading.second_of_day != epoch.second_of_day()) {
      if (judge(now_us)) break;
    }
    if (epoch.empty()) epoch_placed = burst.seen && !burst.mixed;
    epoch.add(fields, reading, burst.start_us, received);
    if (epoch.complete(preference, sent_before) && judge(now_us)) break;
  }
  status = Status::kOk;
  return fix;
}

}  // namespace morb
