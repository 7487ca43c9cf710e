#pragma once
// The Synergetics "l" answer parser's fuzz entry, shared by the libFuzzer target
// and the normal test that replays its seeds. The first byte chooses the answer
// line (its value mod 8), the rest is the line. Beyond "no fault": the parser
// reads only the positions of its layout (the same line cut after them gives the
// same outcome), a line that reads has its enabled flag 0 or 1 and its times
// within one day, and lines 0 and 1 change nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "goes/goes_config.hpp"
#include "goes/synergetics_status.hpp"
#include "goes/transmitter.hpp"

namespace morb::fuzz {

constexpr int32_t kUnread = 999999;

struct StatusOutcome {
  bool read = false;
  GoesConfig goes;
  BufferRoom room{-7, -7};
  bool operator==(const StatusOutcome& o) const {
    return read == o.read && goes == o.goes && room.bathy == o.room.bathy && room.met == o.room.met;
  }
};

inline StatusOutcome run_status_line(int number, const std::string& line) {
  StatusOutcome o;
  o.goes.bathy().enabled = o.goes.met().enabled = 9;  // marked: what the parser leaves shows
  o.goes.bathy().time = o.goes.met().time = o.goes.transmitter_time = kUnread;
  o.read = read_synergetics_status_line(number, line, o.goes, o.room);
  return o;
}

// Positions each answer line is read from.
inline size_t layout_width(int number) {
  switch (number) {
    case 2:
    case 4:
      return 14;
    case 3:
    case 5:
    case 6:
      return 13;
    case 7:
      return 20;
    default:
      return 0;
  }
}

inline bool within_a_day(int32_t t) { return t > -240000 && t < 240000; }

// Empty when the outcome is sound, else what is wrong.
inline std::string synergetics_status_check(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  const int number = data[0] % 8;
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  const StatusOutcome got = run_status_line(number, line);
  if (!(got == run_status_line(number, line.substr(0, layout_width(number)))))
    return "the outcome depends on text past the layout";
  if (number < 2) {
    StatusOutcome untouched = run_status_line(number, "");
    if (!got.read || !(got == untouched)) return "a line that is not used changed something";
    return {};
  }
  if (!got.read) return {};
  const GoesConfig& g = got.goes;
  if (number == 3 || number == 5) {
    const int16_t enabled = number == 3 ? g.bathy().enabled : g.met().enabled;
    const int32_t time = number == 3 ? g.bathy().time : g.met().time;
    if (enabled != 0 && enabled != 1) return "enabled flag neither 0 nor 1";
    // The mark stays only where the time was not read ("X" at position 8).
    if (time != kUnread && !within_a_day(time)) return "slot time beyond a day";
    if (enabled == 1 && time == kUnread) return "an enabled slot without its time";
  }
  if (number == 6 && g.transmitter_time != -1 && g.transmitter_time != kUnread &&
      !within_a_day(g.transmitter_time))
    return "transmitter time beyond a day";
  return {};
}

inline void synergetics_status_fuzz_one(const uint8_t* data, size_t size) {
  const std::string d = synergetics_status_check(data, size);
  if (!d.empty()) {
    std::fprintf(stderr, "Synergetics status line: %s\n", d.c_str());
    std::abort();
  }
}

}  // namespace morb::fuzz
