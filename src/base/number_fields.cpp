/*
 * Reads and writes numbers in fixed-width text columns. Both readers drop the blanks wherever they
 * stand, check the characters themselves and store a result only on success, so a failed read
 * leaves the caller's value alone. The real reader rebuilds its field as text for strtof and takes
 * the exponent through the integer reader. The writers fall back to asterisks when the number
 * needs more columns than it has.
 */
#include "base/number_fields.hpp"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace morb {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field without its blanks.
std::string squeeze(std::string_view field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  return s;
}

}  // namespace

bool read_int_field(std::string_view field, int32_t& value) {
  std::string s = squeeze(field);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    // One above INT32_MAX is let through because -2147483648 is valid; the sign decides below.
    // Stopping here also keeps a long run of digits from overflowing v.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = int32_t(v);
  return true;
}

bool read_real_field(std::string_view field, int decimals, float& value) {
  std::string s = squeeze(field);
  std::string mantissa;  // sign and digits, a point where one was given
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) mantissa += s[i++];
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      mantissa += s[i];
      ++digits;
    } else if (s[i] == '.' && !point) {
      mantissa += '.';
      point = true;
    } else {
      break;
    }
  }
  int32_t exponent = 0;
  if (i < s.size()) {
    char c = char(std::toupper(static_cast<unsigned char>(s[i])));
    if (c == 'E' || c == 'D') ++i;
    else if (c != '+' && c != '-') return false;
    // After E or D the letter is skipped, but a bare sign stays in rest, so "125-2" reads the
    // exponent as -2.
    std::string_view rest(s.data() + i, s.size() - i);
    if (rest.empty() || !read_int_field(rest, exponent)) return false;
    if (exponent > 99 || exponent < -99) return false;
  }
  if (digits == 0) {
    // Nothing but blanks (or a lone sign) reads as zero.
    if (point || exponent != 0 || i < s.size()) return false;
    value = 0.0f;
    return true;
  }
  // With 3 decimals "12508" becomes "12508e-3", which is 12.508, and "12508E2" becomes "12508e-1",
  // which is 1250.8.
  if (!point) exponent -= decimals;
  std::string text = mantissa + "e" + std::to_string(exponent);
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  value = v;
  return true;
}

std::string format_int_field(int32_t value, int width, int min_digits) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*d", width, min_digits, value);
  if (n > width) return std::string(size_t(width), '*');
  return buffer;
}

std::string format_real_field(float value, int width, int decimals) {
  if (!std::isfinite(value)) return std::string(size_t(width), '*');
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, double(value));
  if (n < 0 || n > width) return std::string(size_t(width), '*');
  return buffer;
}

}  // namespace morb
