#include "gps/receiver_aj.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr int kReadsBeforeResend = 20;
constexpr int kFieldsFrom = 3;
constexpr float kHundredths = 0.01f;

// Sends "?" and the letter and reads until a reply starts with the letter; after
// 20 other lines the query goes again. A silence or ESC fails it.
bool exchange(GpsLink& link, ReplyBuffer& reply, int16_t mode, char letter, Status& status) {
  const std::string body = std::string("?") + letter;
  send_query(link, reply, body);
  int reads = 0;
  for (;;) {
    const LineResult count = read_reply(link, reply);
    status = status_of(count);
    if (count <= kLineTimeout) return false;
    if (count == 0 || reply.view()[0] != letter) {
      if (++reads >= kReadsBeforeResend) {
        send_query(link, reply, body);
        reads = 0;
      }
      continue;
    }
    end_reply(reply, count, ';');
    echo_reply(link, reply, mode, std::string_view(&letter, 1), "A", count);
    return true;
  }
}

// Fix, position and fix time from the "A" reply; the fix is -1 when any is unusable.
void read_fix(std::string_view reply, GpsFix& f) {
  int32_t quality = f.quality;
  field_int(reply, kFieldsFrom, 9, quality);
  f.quality = int16_t(std::clamp<int32_t>(quality, std::numeric_limits<int16_t>::min(),
                                          std::numeric_limits<int16_t>::max()));
  if (f.quality != 0 || field_angle(reply, kFieldsFrom, 1, 4, f.position.latitude, kHundredths) != 0 ||
      field_angle(reply, kFieldsFrom, 5, 8, f.position.longitude, kHundredths) != 0) {
    f.quality = -1;
    return;
  }
  f.quality = 1;
  if (field_date_time(reply, kFieldsFrom, 10, 14, date_layout::kYearFirst, f.time) != 0) {
    f.quality = -1;
    return;
  }
  f.time.second = 0;  // the fix time is given to the minute
  f.receiver_time = utc_to_seconds(f.time, 0);
}

}  // namespace

GpsFix AjReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  ReplyBuffer reply;
  fix.time_read = false;
  if (!exchange(link, reply, mode, 'A', status)) return fix;
  read_fix(reply.view(), fix);
  if (!exchange(link, reply, mode, 'J', status)) return fix;
  if (field_date_time(reply.view(), kFieldsFrom, 1, 6, date_layout::kYearFirst, fix.time) != 0) return fix;
  status = Status::kOk;
  ++fix.time.second;
  fix.seconds = utc_to_seconds(fix.time, 0);
  fix.time_read = true;
  return fix;
}

}  // namespace morb
