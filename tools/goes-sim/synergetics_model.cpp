// The Synergetics transmitter as far as its command language goes: three modes
// (R run, S set-up, P power-on after a reset), one command per carriage return,
// answers as lines ending in CR LF. A bare carriage return is answered with the
// four-character mode line "[M]>", the mode in its second character.
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

#include "sim_model.hpp"

namespace goes_sim {

// Simulates a transmitter driven by typed lines, where the current mode decides which commands are
// accepted. received() feeds take() one character at a time; depending on state a character goes
// to message text, to the reset and escape handling, or to the line that execute() answers at its
// carriage return. Set-up is reached with SETUP and then the access word; there slots and clock
// are programmed, and R leads back to run mode, the only one that accepts message text. Answers
// come back as a list of lines, which take() joins and sends.
const std::string_view kSynergeticsUsage =
    "Synergetics options:\n"
    "  --mode M               start in mode R (run, default), S (set-up) or P (power-on)\n"
    "  --access-word W        the word that SETUP asks for (default KLOV*)\n"
    "  --press-escape N       ask for ESC N times: until it comes, every carriage return\n"
    "                         is answered with \"-PRESS ESCAPE-\"; a new ask begins at\n"
    "                         the next opening of the port\n"
    "  --mode-width N         send the mode line in N characters (default 4)\n"
    "  --silent               never send anything\n"
    "  --answer-delay MS      answer a line MS ms after its carriage return (default 0)\n"
    "  --reset-delay MS       a reset (two CAN) takes MS ms before its banner (default 500)\n"
    "  --mute-after N         send half the answer to line N, then fall silent for good\n"
    "  --unterminated         end no line: answers never carry a carriage return\n"
    "  --chatter S            talk for S seconds after each opening of the port, one\n"
    "                         line every 100 ms, before answering anything\n"
    "  --bad-reply l          letters in number fields of the \"l\" answer\n"
    "  --short-status N       send only the first N lines of the \"l\" answer\n"
    "  --no-clock             the clock is not set until the set-up sets it\n"
    "  --error N              last error code in the \"l\" answer (default 0)\n"
    "  --battery N            battery in tenths of a volt (default 125)\n"
    "  --temperature N        temperature (default 25)\n"
    "  --forward N            forward power (default 45)\n"
    "  --reflected N          reflected power (default 3)\n"
    "  --bathy-size N         size of the BATHY buffer in bytes (default 500)\n"
    "  --met-size N           size of the MET buffer in bytes (default 426)\n";

namespace {

constexpr char kCan = 0x18;
constexpr char kEsc = 0x1B;
constexpr char kEtx = 0x03;
// Caps the command line and the message text alike, so endless input cannot grow memory.
constexpr size_t kMaxLine = 4096;
constexpr int kChatterGapMs = 100;

// The order of sizes matches that of slots_ in the model, so one index serves both.
struct SynergeticsOptions {
  char mode = 'R';
  std::string access_word = "KLOV*";
  int64_t press_escape = 0;
  int mode_width = 4;
  bool silent = false;
  int answer_delay_ms = 0;
  int reset_delay_ms = 500;
  int64_t mute_after = 0;  // 0: never
  bool unterminated = false;
  int chatter_s = 0;
  bool bad_status = false;
  // Seven is the full answer: the mode, two lines for each of the two slots, the clock and the
  // numbers.
  int status_lines = 7;
  bool clock_set = true;
  int error_code = 0;
  int battery = 125, temperature = 25, forward = 45, reflected = 3;
  int sizes[2] = {500, 426};  // BATHY, MET
};

// One message slot as the set-up programmed it.
struct Slot {
  // Differs from on: switching a slot off clears on but leaves this set, so the status answer
  // still shows the interval while the time turns into X's.
  bool configured = false;  // an ID, channel or time was set since the last reset
  bool on = false;
  std::string id = "XXXXXXXX";
  // Negative means not set. The status answer shows it as XXX, the run summary as 000.
  int channel = -1;
  int preamble = 0;
  int32_t interval_s = 0;
  int32_t time_s = 0;  // first transmission, seconds after midnight
  std::string text;    // message text loaded
};

std::string fmt2(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Hours are not wrapped at 24: 90000 seconds come out as "250000". Callers that want a time of day
// must reduce the value first.
std::string hhmmss(int32_t seconds) {
  return fmt2(seconds / 3600) + fmt2(seconds / 60 % 60) + fmt2(seconds % 60);
}

// "hh mm ss" with blanks, as the set-up sends times and intervals.
std::optional<int32_t> parse_spaced(std::string_view t) {
  if (t.size() != 8 || t[2] != ' ' || t[5] != ' ') return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    // The pairs start at 0, 3 and 6; the blanks between them were checked above.
    char a = t[size_t(i * 3)], b = t[size_t(i * 3 + 1)];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    v[i] = (a - '0') * 10 + (b - '0');
  }
  // Hours are bounded only by their two digits, so the largest result is 99 59 59, or 359999
  // seconds.
  if (v[1] > 59 || v[2] > 59) return std::nullopt;
  return v[0] * 3600 + v[1] * 60 + v[2];
}

std::optional<int> parse_digits(std::string_view t) {
  // Six digits at most keep the value below a million, so the sum cannot overflow an int.
  if (t.empty() || t.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

class SynergeticsModel : public Model {
 public:
  SynergeticsModel(const SynergeticsOptions& o, SimClock& clock, const StartSlots& start)
      : o_(o), clock_(clock), mode_(o.mode), clock_set_(o.clock_set), asks_left_(o.press_escape) {
    if (!start.given) return;
    // Splits a decimal hhmmss number: 13015 is 1 h, 30 min and 15 s, so 3600 + 1800 + 15 = 5415.
    auto seconds = [](int32_t hhmmss) { return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100; };
    for (size_t i = 0; i < slots_.size(); ++i) {
      const SlotSetting& t = start.slots[i];
      Slot& s = slots_[i];
      // Holds for a disabled slot too, so its interval is still reported.
      s.configured = true;
      s.on = t.enabled;
      s.id = t.id;
      s.channel = t.channel;
      s.preamble = t.preamble;
      s.interval_s = seconds(t.interval_hhmmss);
      s.time_s = seconds(t.time_hhmmss);
    }
  }

  void line_up(Line& line) override {
    line_.clear();
    // Each opening of the port starts a new ask while any are left. The count goes down only when
    // ESC arrives, so closing the port without it uses up nothing.
    asking_ = asks_left_ > 0;
    if (o_.silent || muted_ || o_.chatter_s <= 0) return;
    // The whole chatter is queued at once, each line with the same gap: 3 seconds make 30 lines,
    // numbered 0 to 29.
    for (int i = 0; i < o_.chatter_s * 1000 / kChatterGapMs; ++i)
      line.send("STATUS " + std::to_string(i) + end(), kChatterGapMs);
  }

  void line_down() override {
    line_.clear();
    // Abandons a message whose ETX never came. Without this the first commands after reopening
    // would be swallowed as text.
    entering_ = -1;
  }

  void received(std::string_view bytes, Line& line) override {
    for (char c : bytes) take(c, line);
  }

 private:
  std::string end() const { return o_.unterminated ? "" : "\r\n"; }

  void take(char c, Line& line) {
    // Must come first: while text is being entered, carriage returns, ESC and CAN are ordinary
    // characters and only ETX ends the entry.
    if (entering_ >= 0) return take_text(c, line);
    if (c == kEsc) {
      if (asking_) {
        asking_ = false;
        --asks_left_;
      }
      // ESC also throws away whatever was typed so far, and nothing is sent in reply.
      line_.clear();
      return;
    }
    if (c == kCan) {
      // The first CAN waits at the end of the line, so the pair counts only when nothing stands
      // between the two.
      if (!line_.empty() && line_.back() == kCan) return reset(line);
      // Added without the length check, so that a pair is recognised even on a full line.
      line_ += c;
      return;
    }
    // A host that ends its lines with CR LF is served like one that sends CR alone.
    if (c == '\n') return;
    if (c != '\r') {
      if (line_.size() < kMaxLine) line_ += c;
      return;
    }
    std::string cmd = std::move(line_);
    line_.clear();
    // Applies to the first carriage return after a reset only. If text stands before it, the line
    // is executed as usual; if not, it is neither counted nor answered.
    if (swallow_cr_) {  // the carriage return that ends the reset line
      swallow_cr_ = false;
      if (cmd.empty()) return;
    }
    ++count_;
    // Silence also means that the command has no effect, since execute() is not reached.
    if (o_.silent || muted_) return;
    std::vector<std::string> answer = execute(cmd);
    std::string out;
    for (const std::string& a : answer) out += a + end();
    // Not an equality test, because reset() also advances the count without looking at this limit.
    if (o_.mute_after > 0 && count_ >= o_.mute_after) {
      muted_ = true;
      // Half of the joined answer, line ends included and rounded up: "[R]>" with CR LF is 6
      // characters, of which "[R]" goes out.
      out.resize((out.size() + 1) / 2);
    }
    if (!out.empty()) line.send(out, o_.answer_delay_ms);
  }

  // Two CAN in a row: everything is forgotten and the transmitter starts again
  // in power-on mode.
  void reset(Line& line) {
    line_.clear();
    swallow_cr_ = true;
    mode_ = 'P';
    // A fresh Slot drops the loaded message text along with the settings.
    for (Slot& s : slots_) s = Slot{};
    // The simulated clock itself runs on; it is only reported as not set until "S" starts it
    // again.
    clock_set_ = false;
    pending_clock_.reset();
    awaiting_word_ = false;
    // A reset counts as a line for --mute-after, but its banner is sent whole.
    ++count_;
    if (o_.silent || muted_) return;
    line.send("SYNERGETICS GOES POWER ON" + end(), o_.reset_delay_ms);
  }

  // Message text after ENTER.*.TEXT: "DATA " and the items, up to ETX.
  void take_text(char c, Line& line) {
    if (c != kEtx) {
      if (text_.size() < kMaxLine) text_ += c;
      return;
    }
    Slot& s = slots_[size_t(entering_)];
    const int size = o_.sizes[entering_];
    // Leaves text entry, so the next character is handled as command input again. The slot and the
    // size have to be fetched before this, as both use the index.
    entering_ = -1;
    std::string reply;
    // A test for the prefix. It also guarantees at least 5 characters, so the subtraction in the
    // size check cannot wrap below zero. "DATA 1 2 3" stores 5 bytes.
    if (text_.rfind("DATA ", 0) != 0) {
      reply = "TEXT REFUSED";
    } else if (s.text.size() + text_.size() - 5 > size_t(size)) {
      reply = "BUFFER FULL";
    } else {
      s.text += text_.substr(5);
      reply = "TEXT STORED " + std::to_string(text_.size() - 5);
    }
    text_.clear();
    // The text has been stored even when the model is muted; only the reply is held back.
    if (!o_.silent && !muted_) line.send(reply + end(), o_.answer_delay_ms);
  }

  std::string mode_line() const {
    std::string l = std::string("[") + mode_ + "]>";
    // Cuts or pads to the width asked for: 2 gives "[R", 6 gives "[R]>>>".
    l.resize(size_t(o_.mode_width), '>');
    return l;
  }

  int64_t now_s() const { return clock_.now_s(); }
  int32_t seconds_of_day() const { return int32_t((now_s() % 86400 + 86400) % 86400); }

  // The next transmission at or after now, in seconds after today's midnight
  // (beyond 86400 when it falls tomorrow).
  int32_t next_transmission(const Slot& s) const {
    // Without an interval there is nothing to repeat, and the remainder below would divide by
    // zero.
    if (s.interval_s <= 0) return s.time_s;
    // Moves the programmed time back to the earliest one of the day in the same rhythm: 01:30:00
    // with an hourly interval gives 1800.
    const int32_t first = s.time_s % s.interval_s;
    const int32_t now = seconds_of_day();
    if (now <= first) return first;
    // Rounds up to whole intervals. With first 1800 and interval 3600, now 9000 gives 9000 itself,
    // while 9001 gives 12600.
    return first + (now - first + s.interval_s - 1) / s.interval_s * s.interval_s;
  }

  std::vector<std::string> status_answer() const {
    std::vector<std::string> lines{std::string("SYNERGETICS GOES MODE ") + mode_};
    for (const Slot& s : slots_) {
      char b[32];
      if (s.channel >= 0)
        std::snprintf(b, sizeof b, "%-8.8s %03d %d", s.id.c_str(), s.channel % 1000, s.preamble % 10);
      else
        std::snprintf(b, sizeof b, "%-8.8s XXX %d", s.id.c_str(), s.preamble % 10);
      lines.push_back(b);
      std::string interval = s.configured ? hhmmss(s.interval_s) : "XXXXXX";
      // May show hours past 23 when the next transmission falls tomorrow, since the value is not
      // reduced to one day here.
      std::string time = s.on ? hhmmss(next_transmission(s)) : "XXXXXX";
      lines.push_back(interval + " " + time);
    }
    if (clock_set_) {
      std::time_t t = std::time_t(now_s());
      std::tm u{};
      gmtime_r(&t, &u);
      // tm counts years from 1900 and months from 0, hence the remainder and the + 1.
      lines.push_back(fmt2(u.tm_year % 100) + fmt2(u.tm_mon + 1) + fmt2(u.tm_mday) + " " +
                      hhmmss(seconds_of_day()));
    } else {
      lines.push_back("XXXXXX XXXXXX");
    }
    char b[64];
    // The widths 4, 4, 3, 3, 2, 2 and 2 make 20 characters without separators. The option limits
    // keep the numbers within them.
    std::snprintf(b, sizeof b, "%4d%4d%3d%3d%2d%2d%2d",
                  o_.sizes[0] - int(slots_[0].text.size()), o_.sizes[1] - int(slots_[1].text.size()),
                  o_.battery % 1000, o_.temperature % 1000, o_.forward % 100, o_.reflected % 100,
                  o_.error_code % 100);
    lines.push_back(b);
    // Offset 8 is the battery field, after the two four-character sizes. This has to happen before
    // the list is shortened, while the last line is still this one.
    if (o_.bad_status) lines.back().replace(8, 3, "A1B");
    // Only ever shortens, as --short-status accepts 0 to 6 and the default is the full 7. With 0
    // no line is left and take() sends nothing.
    lines.resize(size_t(o_.status_lines));
    return lines;
  }

  std::string slot_summary(const char* label, const Slot& s) const {
    if (!s.on) return std::string(label) + " OFF";
    // Reduced to a time of day here, unlike in the status answer: 90000 shows as 01:00:00.
    const int32_t next = next_transmission(s) % 86400;
    char b[64];
    std::snprintf(b, sizeof b, "%s %-8.8s CH %03d NEXT %02d:%02d:%02d", label, s.id.c_str(),
                  s.channel < 0 ? 0 : s.channel % 1000, next / 3600, next / 60 % 60, next % 60);
    return b;
  }

  std::vector<std::string> run_answer() const {
    std::time_t t = std::time_t(now_s());
    std::tm u{};
    gmtime_r(&t, &u);
    return {"RUN MODE", slot_summary("BATHY", slots_[0]), slot_summary("MET  ", slots_[1]),
            clock_set_ ? "CLOCK " + fmt2(u.tm_year % 100) + "/" + fmt2(u.tm_mon + 1) + "/" +
                             fmt2(u.tm_mday) + " " + fmt2(u.tm_hour) + ":" + fmt2(u.tm_min) + ":" +
                             fmt2(u.tm_sec)
                       : "CLOCK NOT SET"};
  }

  // "YY MM DD hh mm ss T": the time the clock starts from at the next "S".
  bool take_clock_line(const std::string& cmd) {
    // Six groups of two digits and a blank make 18 characters, and the T is the 19th.
    if (cmd.size() != 19 || cmd[18] != 'T') return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
      auto d = parse_digits(std::string_view(cmd).substr(size_t(i * 3), 2));
      if (!d || cmd[size_t(i * 3 + 2)] != ' ') return false;
      v[i] = *d;
    }
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 59)
      return false;
    std::tm u{};
    // Two-digit years below 80 belong to this century: 79 is 2079, 80 is 1980.
    u.tm_year = v[0] < 80 ? v[0] + 100 : v[0];
    u.tm_mon = v[1] - 1;
    u.tm_mday = v[2];
    u.tm_hour = v[3];
    u.tm_min = v[4];
    u.tm_sec = v[5];
    // Only remembered. The clock does not move until "S" arrives, and a second time line before
    // that replaces the first.
    pending_clock_ = int64_t(timegm(&u));
    return true;
  }

  // Set-up commands "<value> XY" and "XY <value>" for slot letter Y (B or M).
  std::optional<std::string> slot_command(const std::string& cmd) {
    auto slot_of = [&](char y) -> Slot* { return y == 'B' ? &slots_[0] : y == 'M' ? &slots_[1] : nullptr; };
    // The ID is the one setting that comes after its letters: two letters, a blank and exactly 8
    // characters make 11.
    if (cmd.size() == 11 && cmd[0] == 'I' && cmd[2] == ' ') {
      Slot* s = slot_of(cmd[1]);
      if (!s) return std::nullopt;
      s->id = cmd.substr(3);
      s->configured = s->on = true;
      return "ID " + s->id;
    }
    // Searches from the end because times contain blanks themselves. "12 00 00 AM" splits into the
    // time 12 00 00, the setting A and the slot M.
    const size_t blank = cmd.rfind(' ');
    if (blank == std::string::npos || cmd.size() - blank != 3) return std::nullopt;
    Slot* s = slot_of(cmd.back());
    const char what = cmd[blank + 1];
    const std::string value = cmd.substr(0, blank);
    if (!s) return std::nullopt;
    if (what == 'C' && value.size() == 3) {
      auto v = parse_digits(value);
      if (!v) return std::nullopt;
      s->channel = *v;
    } else if (what == 'P' && value.size() == 1) {
      auto v = parse_digits(value);
      if (!v) return std::nullopt;
      s->preamble = *v;
    } else if (what == 'F' || what == 'A') {
      auto v = parse_spaced(value);
      // An interval of zero is refused, but a first transmission at 00 00 00 is a valid midnight.
      if (!v || (what == 'F' && *v == 0)) return std::nullopt;
      (what == 'F' ? s->interval_s : s->time_s) = *v;
    } else {
      return std::nullopt;
    }
    // Reached only after a value was accepted, so a refused command changes nothing. Any accepted
    // setting also switches a slot back on that was off.
    s->configured = s->on = true;
    return std::string("OK");
  }

  std::vector<std::string> execute(const std::string& cmd) {
    // Comes before all other commands, so whatever line follows SETUP is taken as the word, an
    // empty one included. There is one try; a wrong word leaves the mode as it was.
    if (awaiting_word_) {
      awaiting_word_ = false;
      if (cmd != o_.access_word) return {"ACCESS DENIED"};
      mode_ = 'S';
      return {"SETUP MODE"};
    }
    if (cmd.empty()) {
      // An open ask takes the place of the mode line until ESC clears it.
      if (asking_) return {"-PRESS ESCAPE-"};
      return {mode_line()};
    }
    // Accepted in each mode, which makes it the way out of power-on mode after a reset.
    if (cmd == "SETUP") {
      awaiting_word_ = true;
      return {"ACCESS WORD?"};
    }
    if (cmd == "l") {
      if (mode_ == 'P') return {"NOT AVAILABLE"};
      return status_answer();
    }
    if (cmd == "ENTER.MET.TEXT" || cmd == "ENTER.BATHY.TEXT") {
      if (mode_ != 'R') return {"NOT IN RUN MODE"};
      // From the next character on, take() passes everything to take_text(), until ETX or the
      // closing of the port.
      entering_ = cmd == "ENTER.MET.TEXT" ? 1 : 0;
      text_.clear();
      return {"ENTER TEXT"};
    }
    // The gate for all that follows: commands below this line work in set-up mode only, and
    // unknown ones get this answer in the other modes.
    if (mode_ != 'S') return {"NOT IN SETUP MODE"};
    if (cmd == "R") {
      mode_ = 'R';
      return run_answer();
    }
    if (cmd == "S") {
      if (!pending_clock_) return {"NO TIME GIVEN"};
      // Starts the clock at the remembered time, however long ago that line came in.
      clock_.set_now(*pending_clock_);
      pending_clock_.reset();
      clock_set_ = true;
      return {"CLOCK STARTED"};
    }
    if (cmd == "BATHY.OFF" || cmd == "MET.OFF") {
      // Only the switch changes. ID, channel, times and loaded text stay in the slot.
      slots_[cmd[0] == 'B' ? 0 : 1].on = false;
      return {cmd.substr(0, cmd.size() - 4) + " OFF"};
    }
    if (take_clock_line(cmd)) return {"TIME TAKEN"};
    // An empty result means the line fits no set-up form or carries a bad value; both end as an
    // illegal command.
    if (auto answer = slot_command(cmd)) return {*answer};
    return {"ILLEGAL COMMAND"};
  }

  SynergeticsOptions o_;
  // Not owned; the clock has to outlive the model.
  SimClock& clock_;
  char mode_;
  bool clock_set_;
  int64_t asks_left_;
  bool asking_ = false;
  std::array<Slot, 2> slots_;  // BATHY, MET
  std::optional<int64_t> pending_clock_;
  std::string line_;
  bool swallow_cr_ = false;
  bool awaiting_word_ = false;
  int entering_ = -1;  // slot taking message text, -1 none
  std::string text_;
  int64_t count_ = 0;
  bool muted_ = false;
};

}  // namespace

// Reads options until the reader is done or fails, and returns null on failure. The limits follow
// the status answer: 9999 for sizes, 999 for battery and temperature, 99 for the two-character
// fields. A later option overrides an earlier one of the same name.
std::unique_ptr<Model> make_synergetics_model(OptionReader& r, SimClock& clock, const StartSlots& slots) {
  SynergeticsOptions o;
  std::string t;
  int64_t n = 0;
  while (!r.done() && r.ok()) {
    if (r.text("--mode", t)) {
      if (t == "R" || t == "S" || t == "P") o.mode = t[0];
      else r.bad_value("--mode", t);
    } else if (r.text("--access-word", t)) {
      o.access_word = t;
    } else if (r.number("--press-escape", n, 0, 1000000)) o.press_escape = n;
    else if (r.number("--mode-width", n, 1, 80)) o.mode_width = int(n);
    else if (r.flag("--silent")) o.silent = true;
    else if (r.number("--answer-delay", n, 0, 3600000)) o.answer_delay_ms = int(n);
    else if (r.number("--reset-delay", n, 0, 3600000)) o.reset_delay_ms = int(n);
    else if (r.number("--mute-after", n, 1, 1000000)) o.mute_after = n;
    else if (r.flag("--unterminated")) o.unterminated = true;
    else if (r.number("--chatter", n, 1, 3600)) o.chatter_s = int(n);
    else if (r.text("--bad-reply", t)) {
      if (t == "l") o.bad_status = true;
      else r.bad_value("--bad-reply", t);
    } else if (r.number("--short-status", n, 0, 6)) o.status_lines = int(n);
    else if (r.flag("--no-clock")) o.clock_set = false;
    else if (r.number("--error", n, 0, 99)) o.error_code = int(n);
    else if (r.number("--battery", n, 0, 999)) o.battery = int(n);
    else if (r.number("--temperature", n, 0, 999)) o.temperature = int(n);
    else if (r.number("--forward", n, 0, 99)) o.forward = int(n);
    else if (r.number("--reflected", n, 0, 99)) o.reflected = int(n);
    else if (r.number("--bathy-size", n, 0, 9999)) o.sizes[0] = int(n);
    else if (r.number("--met-size", n, 0, 9999)) o.sizes[1] = int(n);
    else r.unknown();
  }
  if (!r.ok()) return nullptr;
  return std::make_unique<SynergeticsModel>(o, clock, slots);
}

}  // namespace goes_sim
