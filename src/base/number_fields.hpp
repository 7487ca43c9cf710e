#pragma once
// Fixed-column numbers as the suite's DOS programs read and write them in their
// text files: an integer or real in a field of w columns.
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

// An integer field: blanks count as nothing (an all-blank field is 0), then an
// optional sign and digits. False for anything else or a value beyond 32 bits.
bool read_int_field(std::string_view field, int32_t& value);

// A real field with d implied decimals: blanks count as nothing; sign, digits,
// an optional point (which overrides d), an optional exponent (E or D, or a bare
// sign). Without a point the digits are taken as having d decimals ("12508" with
// 3 gives 12.508). False for anything else.
bool read_real_field(std::string_view field, int decimals, float& value);

// value right-aligned in width columns with at least min_digits digits (leading
// zeros); a value that does not fit is written as width asterisks.
std::string format_int_field(int32_t value, int width, int min_digits);

// value right-aligned in width columns with decimals digits after the point;
// asterisks when it does not fit.
std::string format_real_field(float value, int width, int decimals);

// True when the field was written as asterisks (did not fit).
inline bool field_overflowed(std::string_view field) {
  return !field.empty() && field.find_first_not_of('*') == std::string_view::npos;
}

}  // namespace morb
