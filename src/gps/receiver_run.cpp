#include "gps/receiver_run.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "gps/gps_reading.hpp"

namespace morb {

namespace {

constexpr int32_t kEchoWaitMs = 2000;     // after the echo of a command, for its output
constexpr int kNavigationLines = 18;      // "ru -g" output read at most
constexpr int kPositionLines = 3;         // "se -p" output read at most
constexpr int kTimeLines = 3;             // "ti u" lines read, empty ones not counted
constexpr int32_t kAgreeingWithinS = 1200;  // the fix time and the receiver clock

struct Line {
  std::string_view text;  // the 80 characters of line_buffer
  char at(int pos) const { return text[size_t(pos - 1)]; }
  std::string_view part(int from, int to) const { return text.substr(size_t(from - 1), size_t(to - from + 1)); }
  // A number in the columns from..to: leading blanks, then digits only.
  std::optional<int16_t> number(int from, int to) const {
    std::string_view p = part(from, to);
    const size_t start = p.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    int v = 0;
    for (char c : p.substr(start)) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return int16_t(v);
  }
};

Line current_line(const Morb& m) { return Line{m.line_buffer.view()}; }

void read_line(Morb& m, int16_t& status) {
  line_read(m.serial, m.gps.gps_port, {m.line_buffer.chars.data(), m.line_buffer.chars.size()}, status);
}

// Reads until the receiver's prompt ":" starts a line; false at a silence or ESC.
bool read_until_prompt(Morb& m, int16_t& status) {
  for (;;) {
    read_line(m, status);
    if (status <= kLineTimeout) return false;
    if (current_line(m).at(1) == ':') return true;
  }
}

void show(Morb& m, int16_t mode, int row, std::string_view text) {
  if (mode == kGpsInteractive) m.pf.screen.write_at(row, 13, text, m.console.colours.fg, m.console.colours.bg);
}

struct Fix {
  int16_t lat_degrees, lat_minutes, lat_hundredths;
  char lat_letter;
  int16_t lon_degrees, lon_minutes, lon_hundredths;
  char lon_letter;
  int16_t hour, minute, second;
  char state;
};

// The "Pos" line, with seconds or (when they do not fit) without.
std::optional<Fix> read_fix_line(const Line& l) {
  auto ld = l.number(12, 13), lm = l.number(15, 16), lh = l.number(18, 19);
  auto od = l.number(23, 25), om = l.number(27, 28), oh = l.number(30, 31);
  auto h = l.number(38, 39), mi = l.number(41, 42);
  if (!ld || !lm || !lh || !od || !om || !oh || !h || !mi) return std::nullopt;
  Fix f{*ld, *lm, *lh, l.at(21), *od, *om, *oh, l.at(33), *h, *mi, 0, l.at(49)};
  if (auto s = l.number(44, 45)) {
    f.second = *s;
    f.state = l.at(52);
  }
  return f;
}

struct Stamp {
  int16_t year, month, day, hour, minute, second;
};

// The "ti u" line: yy-mm-dd  hh:mm:ss.
std::optional<Stamp> read_time_line(const Line& l) {
  auto y = l.number(1, 2), mo = l.number(4, 5), d = l.number(7, 8);
  auto h = l.number(11, 12), mi = l.number(14, 15), s = l.number(17, 18);
  if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
  return Stamp{*y, *mo, *d, *h, *mi, *s};
}

void put_date(BrokenDownTime& t, const Stamp& s) {
  t.year = int16_t(s.year < 80 ? s.year + 100 : s.year);
  t.month = int16_t(s.month - 1);
  t.day = s.day;
}

// "ru -g" and then "se -p": the navigation state and the fix. false when the
// reading ends here.
bool read_navigation(Morb& m, int16_t mode, int16_t& status) {
  std::string_view command = "ru -g";
  int lines = kNavigationLines;
  for (;;) {
    line_send(m.serial, m.gps.gps_port, command);
    bool again = false;
    for (int k = 1; k <= lines && !again;) {
      read_line(m, status);
      if (status == kLineEscape) return false;
      const Line l = current_line(m);
      if (l.at(1) == 'r' || l.at(1) == 's') {  // the command's echo: its output follows
        if (wait_rx(m.serial, m.gps.gps_port, kEchoWaitMs)) return false;
        k = 1;
        continue;
      }
      if (l.at(1) == ':') {
        command = "se -p";
        lines = kPositionLines;
        again = true;
        continue;
      }
      show(m, mode, k + 6, trim_right(l.text));
      if (l.part(3, 5) == "Nav" && l.at(20) == '0') return false;
      if (l.part(1, 3) == "Pos") {
        const auto f = read_fix_line(l);
        if (!f) {
          status = -1;
          return false;
        }
        if (f->state == 'N') return false;
        PositionWork& p = m.position;
        p.lat_degrees = f->lat_degrees;
        p.lat_minutes = float(f->lat_minutes) + float(f->lat_hundredths) * 0.01f;
        p.lat_letter = f->lat_letter;
        p.lon_degrees = f->lon_degrees;
        p.lon_minutes = float(f->lon_minutes) + float(f->lon_hundredths) * 0.01f;
        p.lon_letter = f->lon_letter;
        coordinate_from_parts(p);
        BrokenDownTime& t = m.clock_record.work_time;
        t.hour = f->hour;
        t.minute = f->minute;
        t.second = f->second;
      }
      ++k;
    }
    if (!again) return true;
  }
}

}  // namespace

bool RunReceiver::read_time(Morb& m, int16_t mode, int16_t& status) const {
  ClockRecord& c = m.clock_record;
  int16_t written = 0;
  m.com.com_write_char(m.gps.gps_port, kLineEnd, written);
  if (!read_until_prompt(m, status)) return false;
  if (!read_navigation(m, mode, status)) return false;
  if (!read_until_prompt(m, status)) return false;
  line_send(m.serial, m.gps.gps_port, "ti u");
  bool dated = false;
  for (int counted = 0; counted < kTimeLines;) {
    read_line(m, status);
    if (status <= kLineTimeout) return false;
    if (status == 0) continue;
    ++counted;
    const Line l = current_line(m);
    if (l.at(3) != '-') continue;
    show(m, mode, 24, "UTC : " + std::string(l.part(1, 22)));
    const auto s = read_time_line(l);
    if (!s) {
      status = -1;
      return false;
    }
    // The fix time on the receiver's date, then the receiver's clock itself.
    put_date(c.work_time, *s);
    m.gps_last_time = utc_to_seconds(c.work_time, 0);
    put_date(c.work_time, *s);
    c.work_time.hour = s->hour;
    c.work_time.minute = s->minute;
    c.work_time.second = int16_t(s->second + 1);
    c.work_seconds = utc_to_seconds(c.work_time, 0);
    dated = true;
  }
  // Without the receiver's clock there is nothing to compare or set.
  if (!dated) {
    status = -1;
    return false;
  }
  if (std::abs(int64_t(m.gps_last_time) - c.work_seconds) < kAgreeingWithinS) m.gps_fix = 1;
  status = 0;
  return true;
}

}  // namespace morb
