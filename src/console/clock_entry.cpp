#include "console/clock_entry.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "base/pc_clock.hpp"
#include "console/prompts.hpp"
#include "base/clock_convert.hpp"

namespace morb {

namespace {

constexpr int kDateWidth = 10;  // "12-31-2026"
constexpr int kTimeWidth = 11;  // "23:59:59.99"

// Splits text (blanks around it ignored) into runs of 1 to max_digits digits
// separated by one of separators; empty on anything else.
std::vector<int> digit_fields(std::string_view text, std::string_view separators,
                              size_t max_digits) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  text = trim_right(text.substr(first));
  std::vector<int> fields;
  size_t i = 0;
  for (;;) {
    size_t digits = 0;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      ++i;
      if (++digits > max_digits) return {};
    }
    if (digits == 0) return {};
    fields.push_back(value);
    if (i == text.size()) return fields;
    if (separators.find(text[i]) == std::string_view::npos) return {};
    ++i;
  }
}

void write_normal(Console& con, std::string_view text) {
  con.screen.write(text, con.colours.fg, con.colours.bg);
}

// Asks until the entry is blank (keep), refused by the caller's parser, or taken.
// The prompt and the notice of a refused entry are written as DOS wrote them.
template <typename Parse, typename Apply>
void ask_entry(Console& con, std::string_view prompt, std::string_view invalid, int width,
               Parse parse, Apply apply) {
  for (;;) {
    write_normal(con, prompt);
    int row = 0, col = 0;
    con.screen.where(row, col);
    std::string text(size_t(width), ' ');
    const Status edit_status = field_edit(con, 0, 0, field_kind::kText, text);
    // The entry stays on the screen as typed, without the rest of the field.
    const size_t typed = trim_right(text).size();
    con.screen.write_at(row, col + int(typed), std::string(size_t(width) - typed, ' '),
                         con.colours.fg, con.colours.bg);
    con.screen.new_line();
    if (edit_status != field_edit_status::kEntered || is_blank(text)) return;
    if (auto value = parse(text)) {
      apply(*value);
      return;
    }
    write_normal(con, invalid);
    con.screen.new_line();
  }
}

BrokenDownTime now_utc(Console& con) {
  int32_t seconds = 0;
  BrokenDownTime t;
  pc_clock_now(con.clock, seconds, t);
  return t;
}

}  // namespace

std::optional<EnteredDate> parse_entered_date(std::string_view text) {
  const std::vector<int> f = digit_fields(text, "-/.", 4);
  if (f.size() != 3) return std::nullopt;
  EnteredDate d{f[2], f[0], f[1]};
  if (d.year < 80)
    d.year += 2000;
  else if (d.year < 100)
    d.year += 1900;
  if (!valid_pc_date(d.year, d.month, d.day)) return std::nullopt;
  return d;
}

std::optional<EnteredTime> parse_entered_time(std::string_view text) {
  const size_t point = text.find('.');
  std::vector<int> f = digit_fields(text.substr(0, point), ":", 2);
  if (point != std::string_view::npos) {
    // Hundredths only after all three fields.
    if (f.size() != 3 || digit_fields(text.substr(point + 1), "", 2).size() != 1)
      return std::nullopt;
  }
  if (f.empty() || f.size() > 3) return std::nullopt;
  f.resize(3, 0);
  if (f[0] > 23 || f[1] > 59 || f[2] > 59) return std::nullopt;
  return EnteredTime{f[0], f[1], f[2]};
}

Status enter_pc_date(Console& con) {
  static constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                            "Thu", "Fri", "Sat"};
  Status status = Status::kOk;
  const BrokenDownTime t = now_utc(con);
  write_normal(con, fmt::format("Current date is {} {:02}-{:02}-{:04}", kDays[size_t(t.week_day)],
                              t.month + 1, t.day, t.year + 1900));
  con.screen.new_line();
  ask_entry(con, "Enter new date (mm-dd-yy): ", "Invalid date", kDateWidth, parse_entered_date,
            [&](const EnteredDate& d) {
              if (!con.pc_clock.set_date(d.year, d.month, d.day)) status = kClockSetRefused;
            });
  return status;
}

Status enter_pc_time(Console& con) {
  Status status = Status::kOk;
  const BrokenDownTime t = now_utc(con);
  write_normal(con, fmt::format("Current time is {:02}:{:02}:{:02}.00", t.hour, t.minute, t.second));
  con.screen.new_line();
  ask_entry(con, "Enter new time: ", "Invalid time", kTimeWidth, parse_entered_time,
            [&](const EnteredTime& e) {
              if (!con.pc_clock.set_time(e.hour, e.minute, e.second))
                status = kClockSetRefused;
              else if (con.pc_clock.kept_externally())
                delay_ms(con.clock, con.system.message_delay_ms());  // time to read the clock's difference
            });
  return status;
}

}  // namespace morb
