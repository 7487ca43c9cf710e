#include "gps/receiver_xt.hpp"

#include <string>
#include <string_view>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr int kTries = 5;
constexpr float kHundredths = 0.01f;

// Sends "?" and the command and reads a reply that begins with expected, up to
// five times. A silence or ESC fails it.
bool exchange(Morb& m, int16_t mode, std::string_view command, std::string_view expected,
              int16_t& status) {
  for (int tries = 0; tries < kTries; ++tries) {
    send_query(m, "?" + std::string(command));
    line_read(m.serial, m.gps.gps_port, {m.message.text.chars.data(), m.message.text.chars.size()}, status);
    if (status <= kLineTimeout) return false;
    if (status == 0 || reply_text(m).substr(0, expected.size()) != expected) continue;
    end_reply(m, status, ';');
    echo_reply(m, mode, command, "t", status);
    return true;
  }
  return false;
}

// The first of the letters among reply characters from..to (1-based), replaced
// by ";" so that it ends the field before it; 0 when there is none.
char take_letter(Morb& m, int from, int to, std::string_view letters) {
  for (int i = from; i <= to; ++i) {
    char& c = m.message.text.chars[size_t(i - 1)];
    if (letters.find(c) != std::string_view::npos) {
      const char found = c;
      c = ';';
      return found;
    }
  }
  return 0;
}

// Position from the "1X" reply; the fix is -1 when it is unusable.
void read_position(Morb& m) {
  PositionWork& p = m.position;
  const char lat = take_letter(m, 11, 15, "NS");
  const char lon = take_letter(m, 16, 26, "EW");
  if (lat != 0) p.lat_letter = lat;
  if (lon != 0) p.lon_letter = lon;
  if (lat == 0 || lon == 0 || field_angle(reply_text(m), 5, 1, 0, p.latitude, kHundredths) != 0) {
    m.gps_fix = -1;
    return;
  }
  if (lat == 'S') p.latitude = -p.latitude;
  if (field_angle(reply_text(m), 5, 5, 0, p.longitude, kHundredths) != 0) {
    m.gps_fix = -1;
    return;
  }
  if (lon == 'W') p.longitude = -p.longitude;
  m.gps_fix = 1;
}

}  // namespace

bool XtReceiver::read_time(Morb& m, int16_t mode, int16_t& status) const {
  ClockRecord& c = m.clock_record;
  if (!exchange(m, mode, "1X", "X;1", status)) return false;
  read_position(m);
  if (!exchange(m, mode, "t", "t", status)) return false;
  if (field_date_time(reply_text(m), 3, 1, 6, date_layout::kDayFirst, c.work_time) != 0) return false;
  status = 0;
  ++c.work_time.second;
  c.work_seconds = utc_to_seconds(c.work_time, 0);
  if (m.gps_fix > 0) m.gps_last_time = c.work_seconds;
  return true;
}

}  // namespace morb
