#pragma once
// The pieces every simulated transmitter model shares: the line it answers on,
// its clock, its option reader and the table of models. One model per file behind
// one interface; main.cpp holds the pseudo-terminal loop, and the tests run the
// same models in-process behind an in-memory port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace goes_sim {

// The simulator's side of the serial line.
class Line {
 public:
  virtual ~Line() = default;
  // Queues bytes to go out delay_ms after everything queued before them.
  virtual void send(std::string_view bytes, int delay_ms = 0) = 0;
};

// The transmitter's own clock: host UTC plus an offset that --clock-offset and
// the model's set-clock command move.
class SimClock {
 public:
  // Seconds since 1970-01-01 00:00:00 UTC on the host.
  using HostTime = std::function<int64_t()>;
  // The host's time, unless a test hands its own (virtual) time.
  explicit SimClock(int64_t offset_s = 0, HostTime host = {});
  // Seconds since 1970-01-01 00:00:00 UTC on the transmitter's clock.
  int64_t now_s() const;
  // Sets the clock's time of day (0 to 86399 s), keeping its date.
  void set_time_of_day(int32_t seconds_of_day);
  // Sets the whole date and time.
  void set_now(int64_t seconds);
  int64_t offset_s() const { return offset_s_; }

 private:
  int64_t offset_s_;
  HostTime host_;
};

class Model {
 public:
  virtual ~Model() = default;
  // The far end opened the port, which raises DTR.
  virtual void line_up(Line& line) = 0;
  // The far end closed the port (DTR dropped); anything queued has been discarded.
  virtual void line_down() = 0;
  // Bytes received from the far end, in arrival order.
  virtual void received(std::string_view bytes, Line& line) = 0;
};

// Reads "--name value" and "--flag" options; collects the first error.
class OptionReader {
 public:
  explicit OptionReader(std::vector<std::string> args) : args_(std::move(args)) {}
  // True when the option at the cursor is name (and takes it); value options
  // store their value or record a missing-value error.
  bool flag(std::string_view name);
  bool text(std::string_view name, std::string& value);
  bool number(std::string_view name, int64_t& value, int64_t lo, int64_t hi);
  bool done() const { return pos_ >= args_.size(); }
  // Takes the argument at the cursor as it is.
  std::string take() { return args_[pos_++]; }
  // The option at the cursor is unknown: records the error and skips it.
  void unknown();
  // A value the option cannot take.
  void bad_value(std::string_view name, std::string_view value) {
    fail(std::string(name) + " cannot take \"" + std::string(value) + "\"");
  }
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

 private:
  bool at(std::string_view name) const { return pos_ < args_.size() && args_[pos_] == name; }
  void fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
  }
  std::vector<std::string> args_;
  size_t pos_ = 0;
  std::string error_;
};

// The message slots a transmitter starts with (--slots): as a set-up would have
// left them. Times and intervals are HHMMSS.
struct SlotSetting {
  std::string id;
  int channel = 0;
  int preamble = 0;
  int32_t time_hhmmss = 0;
  int32_t interval_hhmmss = 0;
  bool enabled = false;
};
struct StartSlots {
  bool given = false;
  SlotSetting slots[2];  // BATHY, MET
};

// A model as main.cpp knows it: its --model name, its option help and its factory
// (which reads the model's own options and returns null with error set on a bad one).
struct ModelEntry {
  std::string_view name;
  std::string_view usage;
  std::function<std::unique_ptr<Model>(OptionReader&, SimClock&, const StartSlots&)> make;
};

// The models, by --model name; null for an unknown name.
const std::vector<ModelEntry>& sim_models();
const ModelEntry* find_model(std::string_view name);

// The slots of a station's CFGOES.CFG, read with the program's own decoder. False
// when the file can not be read or is shorter than its record.
bool read_start_slots(const std::string& path, StartSlots& out);

std::unique_ptr<Model> make_sutron_model(OptionReader& options, SimClock& clock, const StartSlots& slots);
extern const std::string_view kSutronUsage;
std::unique_ptr<Model> make_synergetics_model(OptionReader& options, SimClock& clock, const StartSlots& slots);
extern const std::string_view kSynergeticsUsage;

}  // namespace goes_sim
