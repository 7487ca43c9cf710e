// The Sutron transmitter as far as its wire protocol goes: a prompt when DTR
// rises, one command per carriage return, the answer, the prompt again and the
// last error character after it.
#include <array>
#include <cstdio>
#include <set>

#include "goes/sutron_setup.hpp"
#include "sim_model.hpp"

namespace goes_sim {

// Simulates a transmitter on a serial line, with its replies and faults chosen by options.
// received() collects bytes until a carriage return, execute() runs the finished command against
// the enable state, the two slots, the two text buffers and the clock, and the answer is queued
// ahead of the prompt that send_prompt() builds. Each command that is run leaves an error digit,
// which the next prompt carries unless an option fixes it. The factory at the end reads the
// options and hands them to the model.
const std::string_view kSutronUsage =
    "Sutron options:\n"
    "  --silent               never send anything (no prompt)\n"
    "  --prompt-delay MS      prompt MS ms after the port is opened (default 100)\n"
    "  --split-prompt MS      send every prompt in two writes, MS ms apart\n"
    "  --answer-delay MS      answer a command MS ms after its carriage return (default 0)\n"
    "  --load-answer-delay MS answer a load (L1, L2) MS ms after its carriage return\n"
    "                         (default: as --answer-delay)\n"
    "  --mute-after N         send half the answer to command N, then fall silent for good\n"
    "  --pos31 C              character C in position 31 of the \"?\" reply (default: enable state)\n"
    "  --bad-reply CMD        letters in number fields of the reply to CMD (?, S1, S2 or G);\n"
    "                         may be given more than once\n"
    "  --error N              send N (0-7) as the last error code after every prompt\n"
    "                         (default: 1 after an illegal command, else 0)\n"
    "  --disabled             start disabled (E0 state)\n"
    "  --battery N            battery in tenths of a volt (default 125)\n"
    "  --forward N            forward power (default 45)\n"
    "  --reflected N          reflected power (default 3)\n"
    "  --bathy-size N         size of buffer 1 in bytes (default 500)\n"
    "  --met-size N           size of buffer 2 in bytes (default 426)\n";

namespace {

// Eight characters. send_prompt() appends the error digit and, when splitting, cuts after the
// fourth, so the first write ends in "Cm" and the second starts with "d:".
constexpr std::string_view kPrompt = "\r\nCmd: \x11";

// Zero is a usable delay and a usable error code, so those options mark "not given" with a
// negative value. In mute_after and pos31 zero itself means "not given".
struct SutronOptions {
  bool silent = false;
  int prompt_delay_ms = 100;
  int split_gap_ms = -1;  // <0: prompt in one write
  int answer_delay_ms = 0;
  int load_answer_delay_ms = -1;  // <0: as answer_delay_ms
  int64_t mute_after = 0;  // 0: never
  char pos31 = 0;          // 0: from the enable state
  std::set<std::string> bad_replies;
  int error_code = -1;  // <0: from the last command
  bool enabled = true;
  int battery = 125, forward = 45, reflected = 3;
  int sizes[2] = {500, 426};
};

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

class SutronModel : public Model {
 public:
  // The clock is held by reference and must outlive the model. Without given start slots both
  // slots keep the all-zero default.
  SutronModel(const SutronOptions& o, SimClock& clock, const StartSlots& start)
      : o_(o), clock_(clock), enabled_(o.enabled) {
    // The pieces add up to 26 characters (8+8+5+3+1+1), the same length that an S command of 28
    // characters leaves once its first two are cut off. The reply code in execute() counts on
    // these positions.
    for (auto& s : slots_) s = "00000000" "00 00 00" "00 00" "000" "0" "0";
    if (!start.given) return;
    // Buffer 1 is the BATHY slot, buffer 2 the MET slot; held as the S command set them.
    for (int b = 0; b < 2; ++b) {
      const SlotSetting& t = start.slots[b];
      // The first two characters are dropped because slots_ holds a line without its command
      // prefix. execute() puts the buffer digit back in front when it answers.
      slots_[size_t(b)] = morb::sutron_buffer_line(b + 1, t.id, t.time_hhmmss, t.interval_hhmmss, int16_t(t.channel),
                                                   int16_t(t.preamble), int16_t(t.enabled ? 1 : 0))
                              .substr(2);
    }
  }

  // A half-typed command does not survive a reopening of the port, but muted_ does: a model that
  // has fallen silent sends no prompt on the next opening either.
  void line_up(Line& line) override {
    command_.clear();
    if (o_.silent || muted_) return;
    send_prompt(line, o_.prompt_delay_ms);
  }

  void line_down() override { command_.clear(); }

  void received(std::string_view bytes, Line& line) override {
    for (char c : bytes) {
      if (c != '\r') {
        // Characters past the limit are dropped but remembered in overlong_, so the carriage
        // return gets an illegal command instead of the execution of a truncated one.
        if (command_.size() < kMaxCommand) command_ += c;
        else overlong_ = true;
        continue;
      }
      std::string cmd = std::move(command_);
      // A moved-from string has no specified content, so it is cleared before the next command is
      // collected.
      command_.clear();
      bool overlong = overlong_;
      overlong_ = false;
      // Every carriage return counts, a bare one too, and counting comes before the silence check.
      ++count_;
      // In silence a command is not merely left unanswered, it is not executed: loads, slot
      // settings and the clock stay as they were.
      if (o_.silent || muted_) continue;
      bool illegal = overlong;
      std::string answer = overlong ? "Illegal command" : execute(cmd, illegal);
      // Must be set before send_prompt() below, which puts this value into the prompt. A legal
      // command, or a bare carriage return, resets it to 0.
      last_error_ = illegal ? 1 : 0;
      if (o_.mute_after > 0 && count_ >= o_.mute_after) {
        muted_ = true;
        // Half is rounded up: of the 15 characters of "Illegal command" 8 go out. Neither the line
        // end nor a prompt follows, although the command itself has already taken effect.
        line.send(answer.substr(0, (answer.size() + 1) / 2), o_.answer_delay_ms);
        continue;
      }
      // Decided by the form of the command, not by its outcome, so a load refused as "Buffer full"
      // is delayed like one that succeeds.
      const bool load = cmd.size() >= 2 && cmd[0] == 'L' && (cmd[1] == '1' || cmd[1] == '2');
      const int delay_ms = load && o_.load_answer_delay_ms >= 0 ? o_.load_answer_delay_ms : o_.answer_delay_ms;
      if (!answer.empty()) line.send(answer + "\r\n", delay_ms);
      // The answer has already used up the delay, so the prompt follows it with none. With no
      // answer, as after a bare carriage return, the prompt carries the delay itself.
      send_prompt(line, answer.empty() ? delay_ms : 0);
    }
  }

 private:
  static constexpr size_t kMaxCommand = 4096;

  void send_prompt(Line& line, int delay_ms) {
    // A fixed code from the options wins over the result of the last command. Both are a single
    // digit, which the conversion to a character in the next statement needs.
    int code = o_.error_code >= 0 ? o_.error_code : last_error_;
    std::string tail = std::string(1, char('0' + code));
    if (o_.split_gap_ms >= 0) {
      line.send(kPrompt.substr(0, 4), delay_ms);
      line.send(std::string(kPrompt.substr(4)) + tail, o_.split_gap_ms);
    } else {
      line.send(std::string(kPrompt) + tail, delay_ms);
    }
  }

  bool bad(const std::string& cmd) const { return o_.bad_replies.count(cmd) > 0; }

  std::string clock_text(const std::string& cmd) const {
    // Has the same eight-character shape as a real time, so only the digits are wrong.
    if (bad(cmd)) return "ab:cd:ef";
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes
    // 86399, which is 23:59:59.
    int64_t s = (clock_.now_s() % 86400 + 86400) % 86400;
    return two(int(s / 3600)) + ":" + two(int(s / 60 % 60)) + ":" + two(int(s % 60));
  }

  // Reads "hh mm ss" (the second may have a leading blank) into seconds of the day.
  static bool parse_clock(std::string_view t, int32_t& seconds) {
    // The length check comes first because everything below indexes fixed positions. On failure
    // seconds is left untouched.
    if (t.size() != 8 || t[2] != ' ' || t[5] != ' ') return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4]) || !digit(t[7])) return false;
    if (!(digit(t[6]) || t[6] == ' ')) return false;
    int h = (t[0] - '0') * 10 + (t[1] - '0');
    int m = (t[3] - '0') * 10 + (t[4] - '0');
    // A blank tens digit counts as 0: "12 34  5" gives 43200 + 2040 + 5 = 45245.
    int s = (t[6] == ' ' ? 0 : (t[6] - '0') * 10) + (t[7] - '0');
    if (h > 23 || m > 59 || s > 59) return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
  }

  std::string status_reply() const {
    char b[64];
    // Cannot go negative, since execute() refuses a load that would exceed the size.
    int free1 = o_.sizes[0] - int(buffers_[0].size());
    int free2 = o_.sizes[1] - int(buffers_[1].size());
    // The field widths add up to 30 (four of 3, one of 4, two of 3, then 8), which is what puts
    // the character appended below in position 31. The option limits of 999 keep each number
    // within its width.
    std::snprintf(b, sizeof b, "%3d%3d%3d%3d%4.1f%3d%3d00 00 00", o_.battery % 1000, 0,
                  o_.forward % 1000, o_.reflected % 1000, o_.battery / 10.0, free1, free2);
    std::string r = b;
    // Offset 16 is the free space of buffer 1, straight after the 16 characters of the first five
    // fields.
    if (bad("?")) r.replace(16, 3, "A1B");
    r += o_.pos31 ? o_.pos31 : (enabled_ ? '1' : '0');
    return r;
  }

  std::string execute(const std::string& cmd, bool& illegal) {
    // The later tests read cmd[0] without a length check, so the empty command has to leave here.
    // It is no error.
    if (cmd.empty()) return {};
    if (cmd == "E0" || cmd == "E1") {
      enabled_ = cmd[1] == '1';
      return enabled_ ? "Transmitter enabled" : "Transmitter disabled";
    }
    if (cmd.size() >= 2 && cmd[0] == 'S' && (cmd[1] == '1' || cmd[1] == '2')) {
      int b = cmd[1] - '1';
      // 28 characters store a new setting, unchecked, and 2 only ask for the current one. Both are
      // answered with the buffer digit and the stored text.
      if (cmd.size() == 28) slots_[b] = cmd.substr(2);
      else if (cmd.size() != 2) return illegal = true, "Illegal command";
      std::string r = std::string(1, cmd[1]) + slots_[b];
      // Offsets 22 to 24 are the three-digit field: one buffer digit and 21 slot characters stand
      // before it.
      if (bad(cmd.substr(0, 2))) r.replace(22, 3, "A1B");
      return r;
    }
    if (cmd[0] == 'G') {
      if (cmd.size() > 1) {
        int32_t s = 0;
        if (!parse_clock(std::string_view(cmd).substr(1), s)) return illegal = true, "Illegal command";
        // The answer is read back from the clock afterwards, so it shows the time just set.
        clock_.set_time_of_day(s);
      }
      return clock_text("G");
    }
    if (cmd == "C1" || cmd == "C2") {
      buffers_[cmd[1] - '1'].clear();
      return std::string("Buffer ") + cmd[1] + " cleared";
    }
    if (cmd == "?") return status_reply();
    if (cmd.size() >= 2 && cmd[0] == 'L' && (cmd[1] == '1' || cmd[1] == '2')) {
      int b = cmd[1] - '1';
      std::string text = cmd.substr(2);
      // A load is taken whole or not at all. With 480 of 500 bytes used, 20 more fit and 21 are
      // refused, leaving the buffer unchanged.
      if (int(buffers_[b].size() + text.size()) > o_.sizes[b]) return illegal = true, "Buffer full";
      buffers_[b] += text;
      return "Loaded " + std::to_string(text.size()) + " bytes";
    }
    illegal = true;
    return "Illegal command";
  }

  SutronOptions o_;
  SimClock& clock_;
  bool enabled_;
  std::array<std::string, 2> slots_;    // as set up: positions 3-28 of the S line
  std::array<std::string, 2> buffers_;  // loaded message text
  std::string command_;
  bool overlong_ = false;
  int64_t count_ = 0;
  bool muted_ = false;
  int last_error_ = 0;
};

}  // namespace

// Tries the options one after another until the reader is done or reports an error, and returns
// null in the latter case. The upper limits are tied to the status reply: 999 is the largest value
// its three-character fields hold. The lower limit of 1 for --mute-after keeps 0 free to mean
// "never".
std::unique_ptr<Model> make_sutron_model(OptionReader& r, SimClock& clock, const StartSlots& slots) {
  SutronOptions o;
  std::string t;
  int64_t n = 0;
  while (!r.done() && r.ok()) {
    if (r.flag("--silent")) o.silent = true;
    else if (r.number("--prompt-delay", n, 0, 3600000)) o.prompt_delay_ms = int(n);
    else if (r.number("--split-prompt", n, 0, 3600000)) o.split_gap_ms = int(n);
    else if (r.number("--answer-delay", n, 0, 3600000)) o.answer_delay_ms = int(n);
    else if (r.number("--load-answer-delay", n, 0, 3600000)) o.load_answer_delay_ms = int(n);
    else if (r.number("--mute-after", n, 1, 1000000)) o.mute_after = n;
    else if (r.text("--pos31", t)) {
      if (t.size() == 1) o.pos31 = t[0];
      else r.bad_value("--pos31", t);
    } else if (r.text("--bad-reply", t)) {
      if (t == "?" || t == "S1" || t == "S2" || t == "G") o.bad_replies.insert(t);
      else r.bad_value("--bad-reply", t);
    } else if (r.number("--error", n, 0, 7)) o.error_code = int(n);
    else if (r.flag("--disabled")) o.enabled = false;
    else if (r.number("--battery", n, 0, 999)) o.battery = int(n);
    else if (r.number("--forward", n, 0, 999)) o.forward = int(n);
    else if (r.number("--reflected", n, 0, 999)) o.reflected = int(n);
    else if (r.number("--bathy-size", n, 0, 999)) o.sizes[0] = int(n);
    else if (r.number("--met-size", n, 0, 999)) o.sizes[1] = int(n);
    else r.unknown();
  }
  if (!r.ok()) return nullptr;
  return std::make_unique<SutronModel>(o, clock, slots);
}

}  // namespace goes_sim
