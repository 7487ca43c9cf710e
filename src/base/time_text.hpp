#pragma once
// Three-field time and date texts ("12:34:56", "99/07/14", "12 34 56") and the
// appending of a file name to a fixed-length directory text.
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

// A three-field value AABBCC = AA * 10000 + BB * 100 + CC (HHMMSS, YYMMDD);
// negative means not set.
constexpr int kThreeFieldTextLength = 8;

// Eight characters: the three fields as two digits with leading zeros, separated
// by ":" (format_hms), "/" (format_ymd) or a blank (format_spaced). A negative
// value gives "XX" fields; a first field above 99 is written "**" as the
// two-column number edit does.
std::string format_hms(int32_t value);
std::string format_ymd(int32_t value);
std::string format_spaced(int32_t value);

// The fields of a three-field text: two columns, a separator, two columns, a
// separator, two columns. Each field is a number edit of two columns: blanks count
// as nothing, an optional sign, digits. False when a field holds anything else;
// a text shorter than 8 characters reads as padded with blanks.
struct ThreeFields {
  int16_t a = 0;
  int16_t b = 0;
  int16_t c = 0;
  char separator = ' ';
};
bool read_three_fields(std::string_view text, ThreeFields& fields);

// Reads a three-field text into value and into the date-time scratch record
// (any record with second, minute, hour, day, month and year members, such as
// the clock-work time). A "/" after the first field makes it a date: year := a
// (plus 100 below 80), month := b - 1 (0-based), day := c. Otherwise a time:
// hour := a mod 24, minute := b, second := c. value := a * 10000 + b * 100 + c,
// with a already taken mod 24 for a time. On a read failure value is -1 and the
// record is untouched; the result says whether the text was read.
template <class DateTime>
bool parse_three_fields(std::string_view text, int32_t& value, DateTime& scratch) {
  ThreeFields f;
  if (!read_three_fields(text, f)) {
    value = -1;
    return false;
  }
  if (f.separator == '/') {
    scratch.year = int16_t(f.a < 80 ? f.a + 100 : f.a);
    scratch.month = int16_t(f.b - 1);
    scratch.day = f.c;
  } else {
    f.a = int16_t(f.a % 24);
    scratch.hour = f.a;
    scratch.minute = f.b;
    scratch.second = f.c;
  }
  value = int32_t(f.a) * 10000 + int32_t(f.b) * 100 + f.c;
  return true;
}

// Puts tail right after the last non-blank character of text, keeping text at its
// length (the rest blank, whatever does not fit cut off). A text that is already
// full is left as it is.
void append_text(std::string& text, std::string_view tail);

}  // namespace morb
