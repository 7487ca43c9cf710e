#pragma once
// Replays a recorded receiver log: one sentence a line, optionally after the
// logger's timestamp. A log with timestamps is paced by them; a log without them
// goes out as the receiver sent it, one burst a second, a new second beginning at
// each sentence whose time of day differs from the last one seen (a log whose
// sentences carry no time at all: one line a second). Header only, so the tests
// run it in virtual time.
#include <charconv>
#include <cstdint>
#include <ctime>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace gps_sim {

struct LogLine {
  std::optional<int64_t> stamp_ms;  // the logger's time, when it wrote one
  std::string sentence;             // from its '$' or '!', without the line end
};

namespace replay_detail {

inline bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

inline int number(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// "ss" or "ss.fff": milliseconds, or -1.
inline int64_t seconds_ms(std::string_view s) {
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  if (!digits(whole) || whole.size() > 12) return -1;
  int64_t ms = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), ms);
  ms *= 1000;
  if (dot != std::string_view::npos) {
    const std::string_view fraction = s.substr(dot + 1);
    if (!digits(fraction)) return -1;
    int scale = 100;
    for (size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) ms += (fraction[i] - '0') * scale;
  }
  return ms;
}

// "hh:mm:ss[.fff]": milliseconds into the day, or -1.
inline int64_t time_of_day_ms(std::string_view s) {
  if (s.size() < 8 || s[2] != ':' || s[5] != ':' || !digits(s.substr(0, 2)) || !digits(s.substr(3, 2))) return -1;
  const int h = number(s.substr(0, 2)), m = number(s.substr(3, 2));
  const int64_t sec = seconds_ms(s.substr(6));
  if (h > 23 || m > 59 || sec < 0 || sec >= 61000 || s.substr(6, 2).find('.') != std::string_view::npos) return -1;
  return (int64_t(h) * 3600 + m * 60) * 1000 + sec;
}

// The logger's timestamp: seconds since 1970 (or since the logger started) with an
// optional fraction, "yyyy-mm-dd[T ]hh:mm:ss[.fff][Z]" (UTC), or "hh:mm:ss[.fff]";
// brackets around it are dropped.
inline std::optional<int64_t> parse_stamp(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == ',' || s.back() == ';')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (s.size() >= 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '(' && s.back() == ')')))
    s = s.substr(1, s.size() - 2);
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  if (const int64_t ms = seconds_ms(s); ms >= 0) return ms;
  if (const int64_t ms = time_of_day_ms(s); ms >= 0) return ms;
  if (s.size() >= 19 && s[4] == '-' && s[7] == '-' && (s[10] == 'T' || s[10] == ' ') && digits(s.substr(0, 4)) &&
      digits(s.substr(5, 2)) && digits(s.substr(8, 2))) {
    const int64_t day_ms = time_of_day_ms(s.substr(11));
    const int month = number(s.substr(5, 2)), day = number(s.substr(8, 2));
    if (day_ms < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    tm t{};
    t.tm_year = number(s.substr(0, 4)) - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return int64_t(timegm(&t)) * 1000 + day_ms;
  }
  return std::nullopt;
}

// The time of day a sentence carries, "hhmmss" (whole seconds), or "".
inline std::string sentence_time(std::string_view sentence) {
  if (sentence.size() < 7 || sentence[0] != '$') return "";
  const std::string_view type = sentence.substr(3, 3);
  const int field = type == "GLL" ? 5
                    : (type == "RMC" || type == "GGA" || type == "ZDA" || type == "GNS" || type == "GST" ||
                       type == "GBS")
                        ? 1
                        : 0;
  if (field == 0) return "";
  size_t at = 0;
  for (int i = 0; i < field && at != std::string_view::npos; ++i) {
    at = sentence.find(',', at);
    if (at != std::string_view::npos) ++at;
  }
  if (at == std::string_view::npos || at + 6 > sentence.size()) return "";
  const std::string_view hms = sentence.substr(at, 6);
  return digits(hms) ? std::string(hms) : "";
}

}  // namespace replay_detail

// A line of a log: nullopt for blank lines, '#' comments and lines without a sentence.
inline std::optional<LogLine> parse_log_line(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
  if (raw.empty() || raw.front() == '#') return std::nullopt;
  const size_t start = raw.find_first_of("$!");
  if (start == std::string_view::npos) return std::nullopt;
  return LogLine{replay_detail::parse_stamp(raw.substr(0, start)), std::string(raw.substr(start))};
}

class LogReplay {
 public:
  explicit LogReplay(std::istream& in) : in_(in) {
    // A log whose sentences carry no time is paced one line a second; it is looked
    // through once (a stream that can not go back is taken as having times).
    const std::istream::pos_type start = in_.tellg();
    if (start != std::istream::pos_type(-1)) {
      timed_ = false;
      for (std::string raw; !timed_ && std::getline(in_, raw);) {
        const std::optional<LogLine> line = parse_log_line(raw);
        timed_ = line && !replay_detail::sentence_time(line->sentence).empty();
      }
      in_.clear();
      in_.seekg(start);
    }
    read_next();
  }

  // Every sentence due by elapsed_ms after the start, each with CR LF, in order.
  std::string take_due(int64_t elapsed_ms) {
    std::string out;
    while (next_ && next_due_ <= elapsed_ms) {
      out += next_->sentence + "\r\n";
      read_next();
    }
    return out;
  }
  // When the next sentence is due, ms after the start; nullopt once the log is out.
  std::optional<int64_t> next_due_ms() const {
    return next_ ? std::optional<int64_t>(next_due_) : std::nullopt;
  }

 private:
  static constexpr int64_t kDayMs = 86'400'000;

  void read_next() {
    next_.reset();
    for (std::string raw; std::getline(in_, raw);) {
      next_ = parse_log_line(raw);
      if (next_) break;
    }
    if (!next_) return;
    if (!stamped_) stamped_ = next_->stamp_ms.has_value();
    if (*stamped_) {
      if (next_->stamp_ms) {
        int64_t stamp = *next_->stamp_ms + day_shift_;
        // A time-of-day stamp that falls back by half a day or more passed midnight.
        if (last_stamp_ && stamp < *last_stamp_ - kDayMs / 2 && *next_->stamp_ms < kDayMs) {
          day_shift_ += kDayMs;
          stamp += kDayMs;
        }
        if (!first_stamp_) first_stamp_ = stamp;
        last_stamp_ = stamp;
        // A stamp that goes back otherwise is sent at once, never before what came first.
        next_due_ = std::max(next_due_, stamp - *first_stamp_);
      }
      return;  // a line without a stamp goes with the one before it
    }
    const std::string time = replay_detail::sentence_time(next_->sentence);
    if (lines_ > 0 && (!timed_ || (!time.empty() && !last_time_.empty() && time != last_time_))) next_due_ += 1000;
    if (!time.empty()) last_time_ = time;
    ++lines_;
  }

  std::istream& in_;
  std::optional<LogLine> next_;
  int64_t next_due_ = 0;
  std::optional<bool> stamped_;  // decided by the first sentence
  std::optional<int64_t> first_stamp_, last_stamp_;
  int64_t day_shift_ = 0;
  bool timed_ = true;      // some sentence of the unstamped log carries a time
  std::string last_time_;  // of the unstamped log's current second
  int64_t lines_ = 0;
};

}  // namespace gps_sim
