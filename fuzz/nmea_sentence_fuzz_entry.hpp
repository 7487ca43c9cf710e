#pragma once
// The NMEA reader's fuzz entry, shared by the libFuzzer target and the normal
// tests that replay its seeds and the receiver logs. Any bytes go in as one line
// (split_sentence, read_sentence_fields) and, cut at their line ends, as the
// lines of a receiver's stream gathered into epochs and judged. Beyond "no
// fault": every field lies within its line, a time read is a time of day, and a
// usable judgement has a fix quality and its reasons empty (an unusable one says
// why).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gps/nmea_epoch.hpp"
#include "gps/nmea_sentence.hpp"

namespace morb::fuzz {

namespace detail {

inline bool within(std::string_view part, std::string_view line) {
  return part.empty() || (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

// What is wrong with the sentence read from line, empty when nothing is.
inline std::string sentence_fault(std::string_view line, const NmeaFields& f, const NmeaReading& r) {
  if (f.count > kNmeaMaxFields) return "more fields than kept";
  for (std::string_view part : {f.talker, f.type, f.name})
    if (!within(part, line)) return "the address outside the line";
  for (size_t i = 0; i < f.count; ++i)
    if (!within(f.field[i], line)) return "field " + std::to_string(i) + " outside the line";
  if (r.has_time && (r.second_of_day < 0 || r.second_of_day > 86400 || r.micros < 0 || r.micros >= 1000000))
    return "time " + std::to_string(r.second_of_day) + " s " + std::to_string(r.micros) + " us";
  return {};
}

inline std::string judgement_fault(const EpochJudgement& j, const SentencePreference& p) {
  if (j.usable && j.quality <= 0) return "usable with quality " + std::to_string(j.quality);
  if (j.usable != j.why.empty()) return j.usable ? "usable with a reason against" : "refused without a reason";
  if (j.usable && p.date_needed && !j.dated) return "usable without the date it needs";
  return {};
}

}  // namespace detail

// The line read on its own: empty when sound, else what is wrong.
inline std::string nmea_line_check(std::string_view line) {
  NmeaFields f;
  split_sentence(line, f);
  return detail::sentence_fault(line, f, read_sentence_fields(f));
}

// The bytes as one line, then as a stream of lines gathered by second, each
// epoch judged under every set-up: empty when all is sound, else what is wrong.
inline std::string nmea_sentence_check(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::string fault = nmea_line_check(bytes); !fault.empty()) return fault;
  Epoch epoch;
  auto judge = [&epoch]() -> std::string {
    for (unsigned set_up = 0; set_up < 8; ++set_up) {
      const SentencePreference p{(set_up & 1) != 0, (set_up & 2) != 0, (set_up & 4) != 0};
      const EpochJudgement j = judge_epoch(epoch, p);
      if (std::string fault = detail::judgement_fault(j, p); !fault.empty()) return fault;
    }
    epoch = Epoch{};
    return {};
  };
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    NmeaFields f;
    split_sentence(line, f);
    const NmeaReading r = read_sentence_fields(f);
    if (std::string fault = detail::sentence_fault(line, f, r); !fault.empty()) return fault;
    if (!r.has_time) continue;
    if (!epoch.empty() && r.second_of_day != epoch.second_of_day())
      if (std::string fault = judge(); !fault.empty()) return fault;
    epoch.add(f, r, 0, line.size());
  }
  return epoch.empty() ? std::string() : judge();
}

// The fuzz entry: a fault ends the run as a crash.
inline void nmea_sentence_fuzz_one(const uint8_t* data, size_t size) {
  const std::string fault = nmea_sentence_check(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "NMEA reader: %s\n", fault.c_str());
    std::abort();
  }
}

}  // namespace morb::fuzz
