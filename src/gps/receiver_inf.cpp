#include "gps/receiver_inf.hpp"

#include <string_view>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "gps/reply_fields.hpp"

namespace morb {

namespace {

constexpr uint8_t kWake = 0x12;  // sent before the first query of a reading
constexpr int kTries = 5;
constexpr int kFieldsFrom = 12;  // the reply's "{" and its fields
constexpr float kThousandths = 0.001f;
constexpr std::string_view kPrefix = "\\TNLC\\";

std::span<char> reply_buffer(Morb& m) { return {m.message.text.chars.data(), m.message.text.chars.size()}; }

// The reply's name in characters 9-11 ("DCE", "INF", "SLP", "UTC").
bool reply_is(const Morb& m, std::string_view name) { return reply_text(m).substr(8, 3) == name; }

void read_reply(Morb& m, int16_t& status) { line_read(m.serial, m.gps.gps_port, reply_buffer(m), status); }

// Sends the command and waits for a reply with "$" in character 8, sending the
// command again after a silence, an empty line or another reply.
bool exchange(Morb& m, int16_t mode, std::string_view command, int16_t& status) {
  const std::string body = std::string(kPrefix) + std::string(command);
  send_query(m, body);
  for (int tries = 1; tries <= kTries; ++tries) {
    read_reply(m, status);
    if (status == kLineEscape) return false;
    if (status == kLineTimeout || status == 0 || reply_text(m)[7] != '$') {
      if (tries < kTries) send_query(m, body);
      continue;
    }
    echo_reply(m, mode, command, "UTC", status);
    return true;
  }
  return false;
}

// The date and time of the last step; false when the reading must end there.
bool read_time_reply(Morb& m, int16_t mode, int16_t& status) {
  ClockRecord& c = m.clock_record;
  const bool dated = m.gps_dte_value > 0.0f;
  if (!dated) c.work_time = c.pc_time;
  if (!exchange(m, mode, dated ? "?SLP{2}" : "?UTC{}", status)) return false;
  // An "INF" reply still on its way comes first.
  if (reply_is(m, "INF")) {
    read_reply(m, status);
    if (status == kLineEscape) return false;
  }
  const int failed = dated ? field_date_time(reply_text(m), kFieldsFrom, 2, 7, date_layout::kMonthFirst, c.work_time)
                           : field_date_time(reply_text(m), kFieldsFrom, 1, 3, date_layout::kTimeOnly, c.work_time);
  if (failed != 0) {
    status = -1;
    return false;
  }
  status = 0;
  ++c.work_time.second;  // the reply's second has begun before it is read
  c.work_seconds = utc_to_seconds(c.work_time, 0);
  return true;
}

bool query(Morb& m, int16_t mode, int16_t& status) {
  ClockRecord& c = m.clock_record;
  int16_t written = 0;
  m.com.com_write_char(m.gps.gps_port, kWake, written);
  if (m.gps_dte_value == 0.0f) {
    if (!exchange(m, mode, "$DTE{}", status)) return false;
    if (reply_is(m, "DCE")) {
      const size_t end = reply_text(m).find_last_not_of(' ');
      if (end != std::string_view::npos && end + 1 < reply_text(m).size()) m.message.text.chars[end + 1] = '\0';
      int16_t field_status = 0;
      field_real(reply_text(m), kFieldsFrom, 3, m.gps_dte_value, field_status);
    }
  }
  if (!exchange(m, mode, "?INF{}", status)) return false;
  if (reply_is(m, "DCE")) {  // the answer to an earlier "$DTE{}" came first
    read_reply(m, status);
    if (status == kLineEscape) return false;
  }
  int32_t fix = 0;
  int16_t field_status = 0;
  field_int(reply_text(m), kFieldsFrom, 21, fix, field_status);
  if (field_status != kFieldOk || fix != 0) {
    m.gps_fix = -1;
  } else {
    m.gps_fix = 1;
    if (field_angle(reply_text(m), kFieldsFrom, 9, 12, m.position.latitude, kThousandths) == 0)
      field_angle(reply_text(m), kFieldsFrom, 13, 16, m.position.longitude, kThousandths);
    c.work_time = c.pc_time;
    if (field_date_time(reply_text(m), kFieldsFrom, 17, 19, date_layout::kTimeOnly, c.work_time) != 0)
      m.gps_fix = -1;
    else
      m.gps_last_time = utc_to_seconds(c.work_time, 0);
  }
  return read_time_reply(m, mode, status);
}

}  // namespace

bool InfReceiver::read_time(Morb& m, int16_t mode, int16_t& status) const {
  const bool whole = query(m, mode, status);
  // A negative DTE setting gives no date: the time of day is put on the PC date.
  if (m.gps_dte_value < 0.0f) m.clock_record.work_time.year = 0;
  return whole;
}

}  // namespace morb
