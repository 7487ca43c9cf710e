#include "goes/synergetics_status.hpp"

#include <cstdlib>
#include <string_view>

#include "goes/gps_clock_link.hpp"
#include "goes/transmitter_link.hpp"
#include "goes/transmitter_clock.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/schedule.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/transmitter.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

using namespace synergetics;

// The clock is compared only between seconds 3 and 55, away from the turn of the
// minute.
constexpr int kEarliestSecond = 3;
constexpr int kLatestSecond = 55;
constexpr int32_t kDayHhmmss = 240000;
constexpr int kDateYearsBehind = 4;
constexpr int32_t kFourYears = 40000;  // in YYMMDD
constexpr int kCenturyPivot = 80;  // two-digit years below this are after 1999
constexpr int kStatusLines = 7;

// The text at 1-based positions first..last; a line shorter than that reads as
// blanks.
std::string at(const std::string& line, int first, int last) {
  std::string out(size_t(last - first + 1), ' ');
  for (int p = first; p <= last && p <= int(line.size()); ++p) out[size_t(p - first)] = line[size_t(p - 1)];
  return out;
}

bool marked(const std::string& line, int position) { return at(line, position, position) == "X"; }

template <class T>
bool number_at(const std::string& line, int first, int last, T& out) {
  int32_t v = 0;
  if (!read_int_field(at(line, first, last), v)) return false;
  out = T(v);
  return true;
}

bool read_time_field(const std::string& line, int first, int32_t& out) {
  if (!number_at(line, first, first + 5, out)) return false;
  out %= kDayHhmmss;
  return true;
}

bool read_slot_line(const std::string& line, MessageSlot& s) {
  s.id = at(line, 1, 8);
  if (marked(line, 10)) {
    s.channel = -1;
  } else if (!number_at(line, 10, 12, s.channel)) {
    return false;
  }
  return number_at(line, 14, 14, s.preamble);
}

bool read_schedule_line(const std::string& line, MessageSlot& s) {
  s.enabled = 1;
  if (marked(line, 1)) {
    s.enabled = 0;
  } else if (!number_at(line, 1, 6, s.interval)) {
    return false;
  }
  if (marked(line, 8)) {
    s.enabled = 0;
    return true;
  }
  return read_time_field(line, 8, s.time);
}

// The transmitter's date and time as a clock-work value (year 0: no date).
BrokenDownTime transmitter_clock_time(const GoesConfig& g, BrokenDownTime t) {
  t.hour = int16_t(g.transmitter_time / 10000);
  t.minute = int16_t(g.transmitter_time / 100 % 100);
  t.second = int16_t(g.transmitter_time % 100);
  t.year = 0;  // no date: the PC's date is kept
  if (g.transmitter_date >= 0) {
    const int32_t year = g.transmitter_date / 10000;
    t.year = int16_t(year < kCenturyPivot ? year + 100 : year);
    // The work record counts months from 0.
    t.month = int16_t(g.transmitter_date / 100 % 100 - 1);
    t.day = int16_t(g.transmitter_date % 100);
  }
  return t;
}

// The transmitter clock against the PC clock read before "l".
void compare_clocks(TransmitterLink& link, ClockRecord& c, int16_t& clock_difference) {
  const GoesConfig& g = link.goes;
  clock_difference = 0;
  if (g.transmitter_time < 0) return;
  clock_difference = transmitter_clock_difference(c.pc_time, g.transmitter_time);
  note_transmitter_clock(link, clock_difference);
  if (!transmitter_may_set_clock(link)) return;
  // A dated transmitter clock may confirm the step ahead the GPS reading refused
  // (days on: its time of day alone may agree with the PC's).
  if (g.transmitter_date >= 0 && link.system.gps_enabled() && link.gps_clock != nullptr) {
    BrokenDownTime at = transmitter_clock_time(g, c.work_time);
    if (link.gps_clock->confirm_step(utc_to_seconds(at, 0) - c.pc_seconds)) {
      clock_difference = 0;
      return;
    }
  }
  if (std::abs(clock_difference) <= 2) return;
  c.work_time = transmitter_clock_time(g, c.work_time);
  adopt_transmitter_clock(link, c);
  clock_difference = 0;
}

// "l" and its seven lines into g and room. False at a line that did not come or
// did not read.
bool read_status_answer(TransmitterLink& link, GoesConfig& g, BufferRoom& room) {
  synergetics_send_line(link, "l");
  for (int number = 1; number <= kStatusLines; ++number) {
    LineBuffer line;
    if (synergetics_read_line(link, line.chars) < 0 || !read_synergetics_status_line(number, std::string(line.view()), g, room)) return false;
  }
  return true;
}

}  // namespace

bool synergetics_read_room(TransmitterLink& link, BufferRoom& room) {
  GoesConfig scratch = link.goes;
  return read_status_answer(link, scratch, room);
}

bool read_synergetics_status_line(int number, const std::string& line, GoesConfig& g,
                                  BufferRoom& room) {
  auto& slots = g.slots;
  switch (number) {
    case 2:
    case 4:
      return read_slot_line(line, slots[number == 2 ? 0 : 1]);
    case 3:
    case 5:
      return read_schedule_line(line, slots[number == 3 ? 0 : 1]);
    case 6:
      if (marked(line, 1)) {
        g.transmitter_date = -1;
      } else if (!number_at(line, 1, 6, g.transmitter_date)) {
        return false;
      }
      if (marked(line, 8)) {
        g.transmitter_time = -1;
        return true;
      }
      return read_time_field(line, 8, g.transmitter_time);
    case 7:
      return number_at(line, 1, 4, room.bathy) && number_at(line, 5, 8, room.met) &&
             number_at(line, 9, 11, g.battery) && number_at(line, 12, 14, g.temperature) &&
             number_at(line, 15, 16, g.forward_power) && number_at(line, 17, 18, g.reflected_power) &&
             number_at(line, 19, 20, g.last_error_code);
    default:
      return true;  // line 1 is not used
  }
}

Status synergetics_read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) {
  GoesConfig& g = link.goes;
  ClockRecord c;  // the PC clock read before "l", and the transmitter's time
  auto end = [&](Status result) {
    link.com().com_close(g.port, 0);
    return result;
  };
  goes_open_port(link);
  const ModeAnswer answer = synergetics_mode(link);
  if ((answer.mode != kRunMode && answer.mode != kSetupMode) || !ok(answer.status)) return end(answer.status);

  for (pc_clock_now(link.clock(), c.pc_seconds, c.pc_time);
       c.pc_time.second < kEarliestSecond || c.pc_time.second > kLatestSecond;
       pc_clock_now(link.clock(), c.pc_seconds, c.pc_time))
    sleep_to_next_second(link.clock());
  // This reading is what the transmitter clock is compared with: the transmitter
  // takes its time for the answer right after it.
  if (!read_status_answer(link, g, room)) return end(kFailed);

  if (g.transmitter_date >= 0 && c.pc_time.year - g.transmitter_date / 10000 == kDateYearsBehind)
    g.transmitter_date += kFourYears;
  compare_clocks(link, c, clock_difference);
  return end(Status::kOk);
}

}  // namespace morb
