#include "gps/receiver_xt.hpp"

#include <string>
#include <string_view>

#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr int kTries = 5;
constexpr float kHundredths = 0.01f;

// Sends "?" and the command and reads a reply that begins with expected, up to
// five times. A silence or ESC fails it.
bool exchange(GpsLink& link, ReplyBuffer& reply, int16_t mode, std::string_view command,
              std::string_view expected, Status& status) {
  for (int tries = 0; tries < kTries; ++tries) {
    send_query(link, reply, "?" + std::string(command));
    const LineResult count = read_reply(link, reply);
    status = status_of(count);
    if (count <= kLineTimeout) return false;
    if (count == 0 || reply.view().substr(0, expected.size()) != expected) continue;
    end_reply(reply, count, ';');
    echo_reply(link, reply, mode, command, "t", count);
    return true;
  }
  return false;
}

// The first of the letters among reply characters from..to (1-based), replaced
// by ";" so that it ends the field before it; 0 when there is none.
char take_letter(ReplyBuffer& reply, int from, int to, std::string_view letters) {
  for (int i = from; i <= to; ++i) {
    char& c = reply.chars[size_t(i - 1)];
    if (letters.find(c) != std::string_view::npos) {
      const char found = c;
      c = ';';
      return found;
    }
  }
  return 0;
}

// Position from the "1X" reply; the fix is -1 when it is unusable.
void read_position(ReplyBuffer& reply, GpsFix& f) {
  PositionWork& p = f.position;
  const char lat = take_letter(reply, 11, 15, "NS");
  const char lon = take_letter(reply, 16, 26, "EW");
  if (lat != 0) p.lat_letter = lat;
  if (lon != 0) p.lon_letter = lon;
  if (lat == 0 || lon == 0 || field_angle(reply.view(), 5, 1, 0, p.latitude, kHundredths) != 0) {
    f.quality = -1;
    return;
  }
  if (lat == 'S') p.latitude = -p.latitude;
  if (field_angle(reply.view(), 5, 5, 0, p.longitude, kHundredths) != 0) {
    f.quality = -1;
    return;
  }
  if (lon == 'W') p.longitude = -p.longitude;
  f.quality = 1;
}

}  // namespace

GpsFix XtReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  ReplyBuffer reply;
  fix.time_read = false;
  if (!exchange(link, reply, mode, "1X", "X;1", status)) return fix;
  read_position(reply, fix);
  if (!exchange(link, reply, mode, "t", "t", status)) return fix;
  if (field_date_time(reply.view(), 3, 1, 6, date_layout::kDayFirst, fix.time) != 0) return fix;
  status = Status::kOk;
  ++fix.time.second;
  fix.seconds = utc_to_seconds(fix.time, 0);
  if (fix.quality > 0) fix.receiver_time = fix.seconds;
  fix.time_read = true;
  return fix;
}

}  // namespace morb
