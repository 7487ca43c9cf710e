#pragma once
// The pieces the form decoders share: the report's groups in order, digits of a
// group read as a number or as missing, code tables, and a group's decoding as
// it is built. Used only by the decoders.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_decoder.hpp"

namespace morb::decoding {

// The groups of a report in order, and where the reading is.
class Groups {
 public:
  explicit Groups(std::string_view text);
  bool done() const { return at_ >= list_.size(); }
  bool last() const { return at_ + 1 == list_.size(); }
  // The next group ("" past the end) and the one after it.
  const std::string& peek(size_t ahead = 0) const;
  std::string take() { return done() ? std::string() : list_[at_++]; }

 private:
  std::vector<std::string> list_;
  size_t at_ = 0;
};

// Five characters, each a digit or a solidus: a coded group, not a word.
bool is_coded_group(std::string_view g);
// Letters and digits, at least one letter: a call sign.
bool is_call_sign(std::string_view g);

struct CodeEntry {
  int code;
  const char* meaning;
};
using CodeTable = std::initializer_list<CodeEntry>;

// A group's decoding as it is built; the first fault stays.
class GroupDecoding {
 public:
  GroupDecoding(std::string_view group, std::string meaning);

  // Characters first..first+count-1 (1-based) as a number within lo..hi, scaled
  // into the value. All solidi: missing, a fault when required. False on a fault.
  bool number(std::string_view name, int first, int count, int lo, int hi, double scale, int decimals,
              std::string_view unit, bool required = false);
  // The same check without adding a value: the figure, or -1 (missing or a fault).
  int check(std::string_view name, int first, int count, int lo, int hi, bool required);
  // The meaning of a code figure for the value added last.
  void note(std::string_view meaning);
  // Characters as a code figure of table (named as "code table 0200" in a fault).
  bool code(std::string_view name, int first, int count, CodeTable table, std::string_view table_name,
            bool required = false);
  // The characters as a plain number (no range), or -1 when they are solidi,
  // -2 when they are neither.
  int digits(int first, int count) const;
  // Characters first..first+count-1 as a fault quotes them: printable only.
  std::string part(int first, int count) const;
  void add(DecodedValue v) { group_.values.push_back(std::move(v)); }
  void add(std::string_view name, double number, int decimals, std::string_view unit, std::string_view note = {});
  void fail(std::string why);
  bool failed() const { return !group_.fault.empty(); }
  const std::string& text() const { return group_.group; }
  DecodedGroup done() { return std::move(group_); }

 private:
  DecodedGroup group_;
};

// A group that decodes to a single note (an indicator, a call sign).
DecodedGroup noted_group(std::string_view group, std::string meaning, std::string_view note);
// A group that does not decode, with why.
DecodedGroup faulty_group(std::string_view group, std::string meaning, std::string why);

// Code table 1855 (iw, and iu of BATHY and TESAC): the unit of wind speed;
// "m/s" or "kt", empty for a figure not in the table.
std::string wind_unit(int indicator);
extern const CodeTable kWindIndicatorTable;
// Code table 3333: the quadrant; latitude and longitude signs.
extern const CodeTable kQuadrantTable;
int latitude_sign(int quadrant);
int longitude_sign(int quadrant);

// A direction in tens of degrees (two figures from first, 00 to 36); 99 is
// no single direction, noted as ninety_nine ("variable", "confused sea").
void decode_direction(GroupDecoding& d, std::string_view name, int first, std::string_view ninety_nine);

// The wind group iuddff (or Nddff of SHIP, the indicator at first with its
// own table): direction from character 2, speed from 4 in the unit of iu.
void decode_wind(GroupDecoding& d, std::string_view unit);

// The form decoders, from the group after the identifier MiMiMjMj (which the
// report already holds).
void decode_ship(Groups& groups, DecodedReport& report);
void decode_profile(Groups& groups, std::string_view identifier, DecodedReport& report);

}  // namespace morb::decoding
