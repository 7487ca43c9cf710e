#include "gps/receiver_aj.hpp"

#include <limits>
#include <string>
#include <string_view>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr int kReadsBeforeResend = 20;
constexpr int kFieldsFrom = 3;
constexpr float kHundredths = 0.01f;

// Sends "?" and the letter and reads until a reply starts with the letter; after
// 20 other lines the query goes again. A silence or ESC fails it.
bool exchange(Morb& m, int16_t mode, char letter, int16_t& status) {
  const std::string body = std::string("?") + letter;
  send_query(m, body);
  int reads = 0;
  for (;;) {
    line_read(m.serial, m.gps.gps_port, {m.message.text.chars.data(), m.message.text.chars.size()}, status);
    if (status <= kLineTimeout) return false;
    if (status == 0 || reply_text(m)[0] != letter) {
      if (++reads >= kReadsBeforeResend) {
        send_query(m, body);
        reads = 0;
      }
      continue;
    }
    end_reply(m, status, ';');
    echo_reply(m, mode, std::string_view(&letter, 1), "A", status);
    return true;
  }
}

// Fix, position and fix time from the "A" reply; the fix is -1 when any is unusable.
void read_fix(Morb& m) {
  ClockRecord& c = m.clock_record;
  const std::string_view reply = reply_text(m);
  int32_t fix = m.gps_fix;
  int16_t field_status = 0;
  field_int(reply, kFieldsFrom, 9, fix, field_status);
  m.gps_fix = int16_t(std::clamp<int32_t>(fix, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  if (m.gps_fix != 0 ||
      field_angle(reply, kFieldsFrom, 1, 4, m.position.latitude, kHundredths) != 0 ||
      field_angle(reply, kFieldsFrom, 5, 8, m.position.longitude, kHundredths) != 0) {
    m.gps_fix = -1;
    return;
  }
  m.gps_fix = 1;
  if (field_date_time(reply, kFieldsFrom, 10, 14, date_layout::kYearFirst, c.work_time) != 0) {
    m.gps_fix = -1;
    return;
  }
  c.work_time.second = 0;  // the fix time is given to the minute
  m.gps_last_time = utc_to_seconds(c.work_time, 0);
}

}  // namespace

bool AjReceiver::read_time(Morb& m, int16_t mode, int16_t& status) const {
  ClockRecord& c = m.clock_record;
  if (!exchange(m, mode, 'A', status)) return false;
  read_fix(m);
  if (!exchange(m, mode, 'J', status)) return false;
  if (field_date_time(reply_text(m), kFieldsFrom, 1, 6, date_layout::kYearFirst, c.work_time) != 0) return false;
  status = 0;
  ++c.work_time.second;
  c.work_seconds = utc_to_seconds(c.work_time, 0);
  return true;
}

}  // namespace morb
