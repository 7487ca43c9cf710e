#pragma once
// An independent decoder of the three code forms MORB sends (FM 13 SHIP,
// FM 63 BATHY, FM 64 TESAC), read the way a centre ashore reads them: a report's
// text in, each group with its meaning and its values out, or the reason the
// group does not decode. It knows nothing of how MORB composes a report, so that
// it can tell when a composed or passed-through report would not decode ashore.
#include <string>
#include <string_view>
#include <vector>

namespace morb {

// One value a group gives: a number in its unit, or missing (solidi), with the
// meaning of a code figure where the value is one.
struct DecodedValue {
  std::string name;
  double number = 0;
  bool missing = false;
  int decimals = 0;
  std::string unit;  // "" for a code figure or a count
  std::string note;  // what a code figure means
};

struct DecodedGroup {
  std::string group;    // as the report holds it
  std::string meaning;  // what the group is, with its symbolic form
  std::vector<DecodedValue> values;
  std::string fault;  // why the group does not decode; empty when it does

  bool decodes() const { return fault.empty(); }
  // The symbolic form the meaning begins with ("5appp", "222Dsvs", "ICE").
  std::string_view form() const;
  // The value of that name, or null when the group has none (or it is missing).
  const DecodedValue* value(std::string_view name) const;
};

struct DecodedReport {
  std::string form;  // "FM 13 SHIP", "FM 63 BATHY", "FM 64 TESAC"; empty: none of them
  std::vector<DecodedGroup> groups;

  // The first group that does not decode, or null.
  const DecodedGroup* first_fault() const;
};

// Decodes a report as loaded: groups separated by blanks or line ends.
DecodedReport decode_report(std::string_view text);

// One group as a line: the group, its meaning and its values, or why it does
// not decode.
std::string decoded_line(const DecodedGroup& group);

// A group that does not decode as the operator's line: " Group 59012 (5appp,
// pressure tendency) does not decode: ...".
std::string fault_line(const DecodedGroup& group);

}  // namespace morb
