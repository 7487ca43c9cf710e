#include "goes/sutron_status.hpp"

#include <algorithm>
#include <cstdlib>

#include "goes/transmitter_link.hpp"
#include "goes/transmitter_clock.hpp"
#include "goes/schedule.hpp"
#include "goes/sutron_exchange.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

// The clock is read only between seconds 3 and 57, away from the turn of the
// minute, so the comparison never straddles it.
constexpr int kEarliestSecond = 3;
constexpr int kLatestSecond = 57;

// The field at 1-based positions first..last of text (blanks past its end).
std::string field(std::string_view text, int first, int last) {
  std::string out(size_t(last - first + 1), ' ');
  for (int p = first; p <= last; ++p)
    if (p <= int(text.size())) out[size_t(p - first)] = text[size_t(p - 1)];
  return out;
}

template <class T>
bool read_number(std::string_view text, int first, int last, T& out) {
  int32_t v = 0;
  if (!read_int_field(field(text, first, last), v)) return false;
  out = T(v);
  return true;
}

}  // namespace

int32_t read_time_of_day(std::string_view text, int16_t& hour, int16_t& minute, int16_t& second) {
  ThreeFields f;
  if (!read_three_fields(text.substr(0, 8), f) || f.separator == '/') return -1;
  // A field with a sign, or a minute or second past 59, is no time of day either.
  if (f.a < 0 || f.b < 0 || f.b > 59 || f.c < 0 || f.c > 59) return -1;
  hour = int16_t(f.a % 24);
  minute = f.b;
  second = f.c;
  return int32_t(hour) * 10000 + int32_t(f.b) * 100 + f.c;
}

bool read_sutron_slot_reply(std::string_view reply, int buffer, GoesConfig& g) {
  if (int(reply.size()) < kSutronSlotReplyLength) return false;
  MessageSlot& slot = buffer == 1 ? g.bathy() : g.met();
  slot.id = field(reply, 2, 9);
  BrokenDownTime scratch;
  slot.time = read_time_of_day(field(reply, 10, 17), scratch.hour, scratch.minute, scratch.second);
  int32_t hours = 0, minutes = 0;
  if (!read_number(reply, 18, 19, hours) || !read_number(reply, 21, 22, minutes)) return false;
  slot.interval = hours * 10000 + minutes * 100;
  return read_number(reply, 23, 25, slot.channel) && read_number(reply, 26, 26, slot.preamble) &&
         read_number(reply, 27, 27, slot.enabled);
}

bool read_sutron_status_reply(std::string_view reply, GoesConfig& g, BufferRoom& room) {
  if (int(reply.size()) < kSutronStatusReplyLength) return false;
  int32_t unused = 0;
  float real_unused = 0;
  return read_number(reply, 1, 3, g.battery) && read_number(reply, 4, 6, unused) &&
         read_number(reply, 7, 9, g.forward_power) && read_number(reply, 10, 12, g.reflected_power) &&
         read_real_field(field(reply, 13, 16), 0, real_unused) &&
         read_number(reply, 17, 19, room.bathy) && read_number(reply, 20, 22, room.met) &&
         read_number(reply, 23, 24, unused) && read_number(reply, 26, 27, unused) &&
         read_number(reply, 29, 30, unused) && read_number(reply, 31, 31, g.transmitter_state);
}

Status sutron_read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) {
  GoesConfig& g = link.goes;
  ClockRecord c;  // the clock comparison's own record
  LineBuffer reply;
  ExchangeResult status = 0;  // of the last exchange: the length of its answer when not negative
  auto fail = [] { return Status::kFailed; };

  for (;;) {
    if (!ok(transmit_window_wait(link))) return fail();
    pc_clock_now(link.clock(), c.pc_seconds, c.pc_time);
    if (c.pc_time.second >= kEarliestSecond && c.pc_time.second <= kLatestSecond) break;
    sleep_to_next_second(link.clock());
  }

  status = sutron_exchange(link, "G", reply.chars);
  if (status < 0) return fail();
  pc_clock_now(link.clock(), c.pc_seconds, c.pc_time);
  c.work_time.year = 0;
  g.transmitter_time = read_time_of_day(reply.view(), c.work_time.hour, c.work_time.minute,
                                        c.work_time.second);
  // An unreadable clock reply (-1) has nothing to compare: the PC clock is never
  // set from it.
  if (g.transmitter_time >= 0) {
    clock_difference = transmitter_clock_difference(c.pc_time, g.transmitter_time);
    note_transmitter_clock(link, clock_difference);
    if (transmitter_may_set_clock(link)) {
      if (std::abs(clock_difference) > 2) adopt_transmitter_clock(link, c);
      clock_difference = 0;
    }
  } else {
    clock_difference = 0;
  }
  g.transmitter_date = (c.pc_time.year % 100) * 10000 + (c.pc_time.month + 1) * 100 + c.pc_time.day;

  auto answer = [&] { return reply.view().substr(0, size_t(std::max<int16_t>(status, 0))); };
  status = sutron_exchange(link, "S2", reply.chars);
  if (status < 0 || !read_sutron_slot_reply(answer(), 2, g)) return fail();
  status = sutron_exchange(link, "S1", reply.chars);
  if (status < 0 || !read_sutron_slot_reply(answer(), 1, g)) return fail();
  status = sutron_exchange(link, "?", reply.chars);
  if (status < 0 || !read_sutron_status_reply(answer(), g, room)) return fail();
  g.temperature = 0;  // the Sutron reports none
  return Status::kOk;
}

}  // namespace morb
