#include "gps/receiver_inf.hpp"

#include <string>
#include <string_view>

#include "devices/com_driver.hpp"
#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr uint8_t kWake = 0x12;  // sent before the first query of a reading
constexpr int kTries = 5;
constexpr int kFieldsFrom = 12;  // the reply's "{" and its fields
constexpr float kThousandths = 0.001f;
constexpr std::string_view kPrefix = "\\TNLC\\";

// One attempt's exchanges with the receiver.
struct InfQuery {
  GpsLink& link;
  int16_t mode;
  Status& status;
  ReplyBuffer reply;

  std::string_view text() const { return reply.view(); }
  // The reply's name in characters 9-11 ("DCE", "INF", "SLP", "UTC").
  bool reply_is(std::string_view name) const { return text().substr(8, 3) == name; }

  void read() {
    status = status_of(read_reply(link, reply));
  }

  // Sends the command and waits for a reply with "$" in character 8, sending the
  // command again after a silence, an empty line or another reply.
  bool exchange(std::string_view command) {
    const std::string body = std::string(kPrefix) + std::string(command);
    send_query(link, reply, body);
    for (int tries = 1; tries <= kTries; ++tries) {
      read();
      if (status == kGpsEscape) return false;
      if (status == kGpsNoAnswer || ok(status) || text()[7] != '$') {
        if (tries < kTries) send_query(link, reply, body);
        continue;
      }
      echo_reply(link, reply, mode, command, "UTC", value_of(status));
      return true;
    }
    return false;
  }

  // The date and time of the last step; false when the reading must end there.
  bool read_time_reply(GpsFix& f) {
    const bool dated = link.state.dte_value > 0.0f;
    if (!dated) f.time = f.calendar;
    if (!exchange(dated ? "?SLP{2}" : "?UTC{}")) return false;
    // An "INF" reply still on its way comes first.
    if (reply_is("INF")) {
      read();
      if (status == kGpsEscape) return false;
    }
    const int failed = dated ? field_date_time(text(), kFieldsFrom, 2, 7, date_layout::kMonthFirst, f.time)
                             : field_date_time(text(), kFieldsFrom, 1, 3, date_layout::kTimeOnly, f.time);
    if (failed != 0) {
      status = Status::kFailed;
      return false;
    }
    status = Status::kOk;
    ++f.time.second;  // the reply's second has begun before it is read
    f.seconds = utc_to_seconds(f.time, 0);
    return true;
  }

  bool run(GpsFix& f) {
    link.serial.com.com_write_char(link.config.gps_port, kWake);
    float& dte = link.state.dte_value;
    if (dte == 0.0f) {
      if (!exchange("$DTE{}")) return false;
      if (reply_is("DCE")) {
        const size_t end = text().find_last_not_of(' ');
        if (end != std::string_view::npos && end + 1 < text().size()) reply.chars[end + 1] = '\0';
        field_real(text(), kFieldsFrom, 3, dte);
      }
    }
    if (!exchange("?INF{}")) return false;
    if (reply_is("DCE")) {  // the answer to an earlier "$DTE{}" came first
      read();
      if (status == kGpsEscape) return false;
    }
    int32_t quality = 0;
    if (field_int(text(), kFieldsFrom, 21, quality) != kFieldOk || quality != 0) {
      f.quality = -1;
    } else {
      f.quality = 1;
      if (field_angle(text(), kFieldsFrom, 9, 12, f.position.latitude, kThousandths) == 0)
        field_angle(text(), kFieldsFrom, 13, 16, f.position.longitude, kThousandths);
      f.time = f.calendar;
      if (field_date_time(text(), kFieldsFrom, 17, 19, date_layout::kTimeOnly, f.time) != 0)
        f.quality = -1;
      else
        f.receiver_time = utc_to_seconds(f.time, 0);
    }
    return read_time_reply(f);
  }
};

}  // namespace

GpsFix InfReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  InfQuery query{link, mode, status, {}};
  fix.time_read = query.run(fix);
  // A negative DTE setting gives no date: the time of day is put on the PC date.
  if (link.state.dte_value < 0.0f) fix.time.year = 0;
  return fix;
}

}  // namespace morb
