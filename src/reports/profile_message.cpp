#include "reports/profile_message.hpp"

#include <fmt/format.h>

#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "goes/message_loader.hpp"
#include "program/transmitter_link_of.hpp"

namespace morb {

namespace {

constexpr int16_t kProfileMessageNumber = 2;  // the BATHY slot of the transmitter
constexpr size_t kCallSignCounted = 9;

}  // namespace

std::string code_digits(int64_t value, int width) {
  std::string text;
  if (value != MISSING_INT && value >= 0) text = fmt::format("{:0{}d}", value, width);
  if (int(text.size()) != width) text.assign(size_t(width), '/');
  return text;
}

int32_t round_half_away(int32_t numerator, int32_t denominator) {
  const int64_t n = numerator;
  const int64_t half = denominator / 2;
  return int32_t(n >= 0 ? (n + half) / denominator : -((-n + half) / denominator));
}

std::string profile_call_sign(const Morb& m) {
  std::string sign = m.report.call_sign().substr(0, kCallSignCounted);
  sign.erase(sign.find_last_not_of(' ') + 1);
  return sign;
}

void load_profile_report(Morb& m, std::string_view label, int16_t /*length: the loader counts*/,
                         const std::vector<ReportItem>& items, int16_t& status) {
  std::vector<LoadItem> load;
  for (const ReportItem& item : items) load.push_back({item.text, item.new_line_after});
  TransmitterLink link = transmitter_link(m);
  status = value_of(load_message(link, label, kProfileMessageNumber, load).status);
}

}  // namespace morb
