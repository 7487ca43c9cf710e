#include "gps/receiver_run.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/message_text.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "devices/com_driver.hpp"
#include "devices/line_helpers.hpp"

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

// The receiver's command line: one reply line at a time in an 80-character buffer.
struct RunDialogue {
  GpsLink& link;
  int16_t mode;
  Status& status;
  LineBuffer buffer;

  Line current() const { return Line{buffer.view()}; }
  void send(std::string_view command) { line_send(link.serial, link.config.gps_port, command); }
  // count as line_read gives it, also kept as the status.
  int16_t read_line() {
    const int16_t count = line_read(link.serial, link.config.gps_port, {buffer.chars.data(), buffer.chars.size()});
    status = status_of(count);
    return count;
  }
  // Reads until the receiver's prompt ":" starts a line; false at a silence or ESC.
  bool read_until_prompt() {
    for (;;) {
      if (read_line() <= kLineTimeout) return false;
      if (current().at(1) == ':') return true;
    }
  }
  void show(int row, std::string_view text) {
    Console& con = link.console;
    if (mode == kGpsInteractive) con.screen.write_at(row, 13, text, con.colours.fg, con.colours.bg);
  }
  bool read_navigation(GpsFix& f);
  bool read_time(GpsFix& f);
};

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
bool RunDialogue::read_navigation(GpsFix& f) {
  std::string_view command = "ru -g";
  int lines = kNavigationLines;
  for (;;) {
    send(command);
    bool again = false;
    for (int k = 1; k <= lines && !again;) {
      if (read_line() == kLineEscape) return false;
      const Line l = current();
      if (l.at(1) == 'r' || l.at(1) == 's') {  // the command's echo: its output follows
        if (wait_rx(link.serial, link.config.gps_port, kEchoWaitMs)) return false;
        k = 1;
        continue;
      }
      if (l.at(1) == ':') {
        command = "se -p";
        lines = kPositionLines;
        again = true;
        continue;
      }
      show(k + 6, trim_right(l.text));
      if (l.part(3, 5) == "Nav" && l.at(20) == '0') return false;
      if (l.part(1, 3) == "Pos") {
        const auto pos = read_fix_line(l);
        if (!pos) {
          status = Status::kFailed;
          return false;
        }
        if (pos->state == 'N') return false;
        PositionWork& p = f.position;
        p.lat_degrees = pos->lat_degrees;
        p.lat_minutes = float(pos->lat_minutes) + float(pos->lat_hundredths) * 0.01f;
        p.lat_letter = pos->lat_letter;
        p.lon_degrees = pos->lon_degrees;
        p.lon_minutes = float(pos->lon_minutes) + float(pos->lon_hundredths) * 0.01f;
        p.lon_letter = pos->lon_letter;
        coordinate_from_parts(p);
        f.time.hour = pos->hour;
        f.time.minute = pos->minute;
        f.time.second = pos->second;
      }
      ++k;
    }
    if (!again) return true;
  }
}

bool RunDialogue::read_time(GpsFix& f) {
  link.serial.com.com_write_char(link.config.gps_port, kLineEnd);
  if (!read_until_prompt()) return false;
  if (!read_navigation(f)) return false;
  if (!read_until_prompt()) return false;
  send("ti u");
  bool dated = false;
  for (int counted = 0; counted < kTimeLines;) {
    const int16_t count = read_line();
    if (count <= kLineTimeout) return false;
    if (count == 0) continue;
    ++counted;
    const Line l = current();
    if (l.at(3) != '-') continue;
    show(24, "UTC : " + std::string(l.part(1, 22)));
    const auto s = read_time_line(l);
    if (!s) {
      status = Status::kFailed;
      return false;
    }
    // The fix time on the receiver's date, then the receiver's clock itself.
    put_date(f.time, *s);
    f.receiver_time = utc_to_seconds(f.time, 0);
    put_date(f.time, *s);
    f.time.hour = s->hour;
    f.time.minute = s->minute;
    f.time.second = int16_t(s->second + 1);
    f.seconds = utc_to_seconds(f.time, 0);
    dated = true;
  }
  // Without the receiver's clock there is nothing to compare or set.
  if (!dated) {
    status = Status::kFailed;
    return false;
  }
  if (std::abs(int64_t(f.receiver_time) - f.seconds) < kAgreeingWithinS) f.quality = 1;
  status = Status::kOk;
  return true;
}

}  // namespace

GpsFix RunReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  RunDialogue dialogue{link, mode, status, {}};
  fix.time_read = dialogue.read_time(fix);
  return fix;
}

}  // namespace morb
