/*
 * Writes and reads three-part times and dates in eight columns through the number field routines,
 * and appends to texts of fixed length. Reading fills a local result and copies it out only when
 * all three parts were read, so a failure leaves the caller's fields unchanged.
 */
#include "base/time_text.hpp"

#include <algorithm>

#include "base/number_fields.hpp"

namespace morb {

namespace {

std::string format_three(int32_t value, char separator) {
  if (value < 0) return std::string("XX") + separator + "XX" + separator + "XX";
  // 93005 splits into 9, 30 and 5 and gives "09:30:05".
  return format_int_field(value / 10000, 2, 2) + separator + format_int_field(value / 100 % 100, 2, 2) +
         separator + format_int_field(value % 100, 2, 2);
}

bool read_two(std::string_view text, size_t at, int16_t& field) {
  int32_t v = 0;
  if (!read_int_field(text.substr(at, 2), v)) return false;
  field = int16_t(v);  // two columns always fit
  return true;
}

}  // namespace

std::string format_hms(int32_t value) { return format_three(value, ':'); }
std::string format_ymd(int32_t value) { return format_three(value, '/'); }
std::string format_spaced(int32_t value) { return format_three(value, ' '); }

bool read_three_fields(std::string_view text, ThreeFields& fields) {
  std::string padded(text.substr(0, kThreeFieldTextLength));
  // Without the padding, substr would throw on a text that ends before a field starts.
  padded.resize(kThreeFieldTextLength, ' ');
  ThreeFields f;
  if (!read_two(padded, 0, f.a) || !read_two(padded, 3, f.b) || !read_two(padded, 6, f.c)) return false;
  // Only the first separator is kept; the second is not looked at.
  f.separator = padded[2];
  fields = f;
  return true;
}

void append_text(std::string& text, std::string_view tail) {
  size_t last = text.find_last_not_of(' ');
  // An all-blank text is filled from its start. "AB" with three blanks and the tail "WXYZ" gives
  // "ABWXY".
  size_t start = last == std::string::npos ? 0 : last + 1;
  if (start >= text.size()) return;
  size_t n = std::min(tail.size(), text.size() - start);
  text.replace(start, n, tail.substr(0, n));
  // Whatever followed the old contents is blank already, so the rest stays blank.
}

}  // namespace morb
