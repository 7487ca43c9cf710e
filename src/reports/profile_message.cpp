#include "reports/profile_message.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "reports/message_config.hpp"

namespace morb {

namespace {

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

std::string profile_call_sign(std::string_view call_sign) {
  std::string sign(call_sign.substr(0, kCallSignCounted));
  sign.erase(sign.find_last_not_of(' ') + 1);
  return sign;
}

CallSignFault call_sign_check(std::string_view call_sign) {
  const size_t end = call_sign.find_last_not_of(' ');
  if (end == std::string_view::npos) return CallSignFault::Missing;
  const auto letter_or_digit = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  if (!std::all_of(call_sign.begin(), call_sign.begin() + end + 1, letter_or_digit))
    return CallSignFault::NotLettersAndDigits;
  return CallSignFault::None;
}

std::string call_sign_fault(std::string_view call_sign) {
  switch (call_sign_check(call_sign)) {
    case CallSignFault::Missing: return " The report has no call sign.  Aborting send.";
    case CallSignFault::NotLettersAndDigits: return " The call sign is not letters and digits.  Aborting send.";
    case CallSignFault::None: break;
  }
  return "";
}

}  // namespace morb
