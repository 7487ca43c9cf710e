// The receivers that answer queries: kind 3 ("\TNLC\" commands), kind 4 (a
// command line with a ":" prompt), kind 6 ("?A", "?J") and kind 8 ("?1X", "?t").
// Queries of kinds 3, 6 and 8 start with 0x9B; their replies start with 0x9B
// (kind 3) or the queried letter and end with 0x9C.
#include <cstdio>
#include <string>

#include "receiver_model.hpp"

namespace gps_sim {

namespace {

constexpr char kQuery = '\x9B';
constexpr char kReplyEnd = '\x9C';
constexpr int kAnswerMs = 30;
const std::string kNoise = "#noise\r\n";

std::string format(const char* f, auto... a) {
  char b[256];
  std::snprintf(b, sizeof b, f, a...);
  return b;
}

// Collects the bytes of one 0x9B query; complete() says when it is whole.
class QueryReceiver : public Receiver {
 public:
  explicit QueryReceiver(const Setup& s) : s_(s) {}

  void received(std::string_view bytes, Output& out) override {
    for (char c : bytes) {
      if (c == kQuery) {
        query_.clear();
        open_ = true;
        continue;
      }
      if (!open_) continue;
      query_ += c;
      if (complete(query_)) {
        open_ = false;
        if (s_.silent) continue;
        const std::string reply = answer(query_);
        if (reply.empty()) continue;
        if (s_.garbage) out.send(kNoise, kAnswerMs);
        out.send(reply, kAnswerMs);
      }
    }
  }

 protected:
  virtual bool complete(const std::string& q) const = 0;
  // The reply to a whole query; empty for a query this receiver does not know.
  virtual std::string answer(const std::string& q) = 0;

  UtcParts now() const { return utc_parts(receiver_now_s(s_)); }
  Setup s_;

 private:
  std::string query_;
  bool open_ = false;
};

class TnlcReceiver : public QueryReceiver {
 public:
  using QueryReceiver::QueryReceiver;

 protected:
  bool complete(const std::string& q) const override { return !q.empty() && q.back() == '}'; }
  std::string answer(const std::string& q) override {
    const UtcParts t = now();
    std::string body;
    if (q == "\\TNLC\\$DTE{}") {
      body = format("$DCE{0,0,%d}", s_.dte);
    } else if (q == "\\TNLC\\?INF{}") {
      const Dms a = split_degrees(s_.latitude, 3), o = split_degrees(s_.longitude, 3);
      // Fields 9-12 latitude (degrees, minutes, thousandths, 1 = south), 13-16
      // longitude (1 = west), 17-19 the fix time, 21 the fix state (0 = good).
      body = format("$INF{3,1,0,8,5,2,1,0,%d,%02d,%03d,%d,%d,%02d,%03d,%d,%02d:%02d:%02d,7,%d}", a.degrees,
                    a.minutes, a.fraction, s_.latitude < 0 ? 1 : 0, o.degrees, o.minutes, o.fraction,
                    s_.longitude < 0 ? 1 : 0, t.hour, t.minute, t.second, s_.no_fix ? 4 : 0);
    } else if (q == "\\TNLC\\?SLP{2}") {
      body = format("$SLP{2,%02d,%02d,%04d,%02d:%02d:%02d}", t.month, t.day, t.year, t.hour, t.minute, t.second);
    } else if (q == "\\TNLC\\?UTC{}") {
      body = format("$UTC{%02d:%02d:%02d}", t.hour, t.minute, t.second);
    } else {
      return {};
    }
    return std::string(1, kQuery) + "\\TNLC\\" + body + kReplyEnd;
  }
};

class LetterReceiver : public QueryReceiver {  // kind 6
 public:
  using QueryReceiver::QueryReceiver;

 protected:
  bool complete(const std::string& q) const override { return q.size() == 2; }
  std::string answer(const std::string& q) override {
    const UtcParts t = now();
    if (q == "?A") {
      const Dms a = split_degrees(s_.latitude, 2), o = split_degrees(s_.longitude, 2);
      // Fields 1-4 latitude (1 = south), 5-8 longitude (1 = west), 9 the fix
      // state (0 = good), 10-14 the fix time to the minute.
      return format("A 0;%d,%02d,%02d,%d,%d,%02d,%02d,%d,%d,%04d,%02d,%02d,%02d,%02d", a.degrees, a.minutes,
                    a.fraction, s_.latitude < 0 ? 1 : 0, o.degrees, o.minutes, o.fraction, s_.longitude < 0 ? 1 : 0,
                    s_.no_fix ? 2 : 0, t.year, t.month, t.day, t.hour, t.minute) +
             kReplyEnd;
    }
    if (q == "?J")
      return format("J 0;%04d,%02d,%02d,%02d,%02d,%02d", t.year, t.month, t.day, t.hour, t.minute, t.second) +
             kReplyEnd;
    return {};
  }
};

class XtReceiver : public QueryReceiver {  // kind 8
 public:
  using QueryReceiver::QueryReceiver;

 protected:
  bool complete(const std::string& q) const override { return q == "?t" || q.size() >= 3; }
  std::string answer(const std::string& q) override {
    const UtcParts t = now();
    if (q == "?1X") {
      const Dms a = split_degrees(s_.latitude, 2), o = split_degrees(s_.longitude, 2);
      // The hemisphere letter ends each fraction: N or S in characters 11-15,
      // E or W in 16-26. Without a fix there is no position.
      if (s_.no_fix) return std::string("X;1;;--,--.--,---,--.--;0") + kReplyEnd;
      return format("X;1;;%02d,%02d.%02d%c,%03d,%02d.%02d%c;0", a.degrees, a.minutes, a.fraction,
                    s_.latitude < 0 ? 'S' : 'N', o.degrees, o.minutes, o.fraction, s_.longitude < 0 ? 'W' : 'E') +
             kReplyEnd;
    }
    if (q == "?t")
      return format("t 0;%02d,%02d,%04d,%02d,%02d,%02d", t.day, t.month, t.year, t.hour, t.minute, t.second) +
             kReplyEnd;
    return {};
  }
};

// Kind 4: a command line. Every line the program ends with CR is echoed; "ru -g",
// "se -p" and "ti u" print their output; then the prompt ":" follows.
class CommandLineReceiver : public Receiver {
 public:
  explicit CommandLineReceiver(const Setup& s) : s_(s) {}

  void received(std::string_view bytes, Output& out) override {
    for (char c : bytes) {
      if (c != '\r') {
        line_ += c;
        continue;
      }
      const std::string command = line_;
      line_.clear();
      if (s_.silent) continue;
      std::string reply = command.empty() ? "" : command + "\r\n";
      reply += output(command);
      if (s_.garbage) reply = kNoise + reply;
      out.send(reply + ":\r\n", kAnswerMs);
    }
  }

 private:
  std::string output(const std::string& command) const {
    const UtcParts t = utc_parts(receiver_now_s(s_));
    if (command == "ru -g") {
      // Character 20 of the "Nav" line is "0" while the receiver does not navigate.
      return "  Receiver state\r\n"
             "  Nav  mode        " + std::string(s_.no_fix ? "0" : "3") + " (3D)\r\n"
             "  Satellites  8\r\n";
    }
    if (command == "se -p") {
      const Dms a = split_degrees(s_.latitude, 2), o = split_degrees(s_.longitude, 2);
      // Latitude at 12-21, longitude at 23-33, time at 38-45, state at 52.
      return "Fix and time\r\n" +
             format("Pos        %02d %02d.%02d %c %03d %02d.%02d %c    %02d:%02d:%02d      %c\r\n", a.degrees,
                    a.minutes, a.fraction, s_.latitude < 0 ? 'S' : 'N', o.degrees, o.minutes, o.fraction,
                    s_.longitude < 0 ? 'W' : 'E', t.hour, t.minute, t.second, s_.no_fix ? 'N' : 'A') +
             "Height 12 m\r\n";
    }
    if (command == "ti u")
      return format("%02d-%02d-%02d  %02d:%02d:%02d UTC\r\n", t.year % 100, t.month, t.day, t.hour, t.minute,
                    t.second);
    return {};
  }

  Setup s_;
  std::string line_;
};

}  // namespace

std::unique_ptr<Receiver> make_query_receiver(const Setup& s) {
  switch (s.kind) {
    case 3: return std::make_unique<TnlcReceiver>(s);
    case 4: return std::make_unique<CommandLineReceiver>(s);
    case 6: return std::make_unique<LetterReceiver>(s);
    case 8: return std::make_unique<XtReceiver>(s);
    default: return nullptr;
  }
}

}  // namespace gps_sim
