#include "sim_model.hpp"

#include <charconv>
#include <ctime>
#include <fstream>
#include <iterator>

#include "goes/goes_config.hpp"

namespace goes_sim {

SimClock::SimClock(int64_t offset_s, HostTime host)
    : offset_s_(offset_s), host_(host ? std::move(host) : [] { return int64_t(std::time(nullptr)); }) {}

int64_t SimClock::now_s() const { return host_() + offset_s_; }

void SimClock::set_time_of_day(int32_t seconds_of_day) {
  int64_t now = now_s();
  int64_t midnight = now - (now % 86400 + 86400) % 86400;
  set_now(midnight + seconds_of_day);
}

void SimClock::set_now(int64_t seconds) { offset_s_ = seconds - host_(); }

const std::vector<ModelEntry>& sim_models() {
  static const std::vector<ModelEntry> models = {
      {"sutron", kSutronUsage, make_sutron_model},
      {"synergetics", kSynergeticsUsage, make_synergetics_model},
  };
  return models;
}

const ModelEntry* find_model(std::string_view name) {
  for (const auto& m : sim_models())
    if (m.name == name) return &m;
  return nullptr;
}

bool read_start_slots(const std::string& path, StartSlots& out) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return false;
  if (bytes.size() < morb::kGoesConfigFileSize) return false;
  morb::GoesConfig g;
  morb::decode_goes_config(reinterpret_cast<const uint8_t*>(bytes.data()), g);
  out.given = true;
  for (size_t i = 0; i < 2; ++i) {
    const morb::MessageSlot& m = g.slots[i];
    out.slots[i] = {m.id, m.channel, m.preamble, m.time, m.interval, m.enabled != 0};
  }
  return true;
}

bool OptionReader::flag(std::string_view name) {
  if (!at(name)) return false;
  ++pos_;
  return true;
}

bool OptionReader::text(std::string_view name, std::string& value) {
  if (!at(name)) return false;
  if (pos_ + 1 >= args_.size()) {
    fail(std::string(name) + " needs a value");
    pos_ = args_.size();
    return true;
  }
  value = args_[pos_ + 1];
  pos_ += 2;
  return true;
}

bool OptionReader::number(std::string_view name, int64_t& value, int64_t lo, int64_t hi) {
  std::string t;
  if (!text(name, t)) return false;
  if (!ok()) return true;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || end != t.data() + t.size() || v < lo || v > hi)
    fail(std::string(name) + " takes a whole number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + ", not \"" + t + "\"");
  else
    value = v;
  return true;
}

void OptionReader::unknown() {
  fail("unknown option \"" + args_[pos_] + "\"");
  ++pos_;
}

}  // namespace goes_sim
