#include "reports/profile_message.hpp"

#include <fmt/format.h>

#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "goes/message_loader.hpp"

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

void load_profile_report(Morb& m, std::string_view label, int16_t length,
                         const std::vector<ReportItem>& items, int16_t& status) {
  goes_prepare_send(m, label, kProfileMessageNumber, length, status);
  if (status == 0) goes_start_message(m, kProfileMessageNumber, status);
  for (size_t i = 0; status == 0 && i < items.size(); ++i) {
    if (i + 1 < items.size())
      goes_add_group(m, items[i].text, status);
    else
      goes_end_message(m, items[i].text, status);
    if (status == 0 && items[i].new_line_after) m.pf.screen.new_line();
  }
  m.com.com_close(m.goes.port, 0);
}

}  // namespace morb
