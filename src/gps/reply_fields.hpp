#pragma once
// The replies of the query receivers (kinds 3, 6 and 8) read field by field.
// A reply is read from a 1-based start position: everything up to and including
// the first ",", ";" or "{" is its header; after it the fields follow, each ended
// by ",", ";", "}", ":" or "." (so 12.345 or 12:35:19 occupy several fields). The
// text ends at a NUL or at the end of the buffer.
#include <cstdint>
#include <string_view>

#include "base/message_text.hpp"
#include "devices/line_helpers.hpp"
#include "devices/status.hpp"

namespace morb {

struct GpsLink;
struct BrokenDownTime;

// The reply of a query receiver as line_read stores it (600 characters, kinds 3,
// 6 and 8); each receiver's exchange owns one.
using ReplyBuffer = FixedText<600>;

// Every query of kinds 3, 6 and 8 starts with this byte; their replies end with
// 0x9C, which line_read gives as a negative count.
constexpr char kQueryHeader = '\x9B';

constexpr Status kFieldOk = Status::kOk;
constexpr Status kFieldEmpty = Status::kFailed;

// Field n (1 = the first after the header) as a decimal integer: leading blanks
// and a sign allowed, reading stops at the first non-digit, held within 32 bits.
// An empty or missing field gives kFieldEmpty and leaves value alone.
Status field_int(std::string_view text, int p, int n, int32_t& value);
// The same as a real number, after one leading double quote.
Status field_real(std::string_view text, int p, int n, float& value);

// degrees (field n) + (minutes (n + 1) + fraction (n + 2) * scale) / 60, negated
// when s > 0 and the integer field s is not 0. Returns 0, or 1 when field n failed
// (the minutes and fraction count as 0 when they are missing).
int field_angle(std::string_view text, int p, int n, int s, float& angle, float scale);

// Layouts of field_date_time: which work_time fields the integer fields fill, in order.
namespace date_layout {
constexpr int kYearFirst = 1;   // year, month, day, hour, minute, second
constexpr int kDayFirst = 2;    // day, month, year, hour, minute, second
constexpr int kTimeOnly = 3;    // hour, minute, second
constexpr int kMonthFirst = 4;  // month, day, year, hour, minute, second
}  // namespace date_layout

// Fields first to last into time by layout. For the layouts with a date the year
// is made years since 1900 (above 1900 minus 1900, below 80 plus 100) and the
// month 0-based. Returns 0, or 1 at the first field that failed.
int field_date_time(std::string_view text, int p, int first, int last, int layout,
                    BrokenDownTime& time);

// reply := the query header and body; sends it up to its last non-blank
// character with line_write (received data is discarded first, no carriage return).
void send_query(GpsLink& link, ReplyBuffer& reply, std::string_view body);
// One reply line from the receiver's port into reply; gives line_read's count.
LineResult read_reply(GpsLink& link, ReplyBuffer& reply);
// Characters line_read stored in the reply for a reply count.
int reply_length(int16_t count);
// Puts c right after the reply's characters, so its last field has an end.
void end_reply(ReplyBuffer& reply, int16_t count, char c);

// In interactive mode: the first -count characters of the reply on row 13 when
// command equals key, else row 14; the cursor then goes to row 11.
void echo_reply(GpsLink& link, const ReplyBuffer& reply, int16_t mode, std::string_view command,
                std::string_view key, int16_t count);

}  // namespace morb
