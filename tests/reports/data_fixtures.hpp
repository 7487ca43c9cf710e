#pragma once
// Small fixtures of the suite's data files (bufrs.cfg, PROBE.DIR, drop files),
// built field by field.
#include <cstring>
#include <string>
#include <vector>

#include "reports/drop_file.hpp"
#include "reports/sequential_records.hpp"
#include "support/fakes.hpp"

namespace morb::test {

// bufrs.cfg records: section 1 (index, value) and section 2 (index, 30 characters).
// Little-endian, as the test machine is.
inline std::string bufrs_value(int16_t index, int32_t value) {
  std::string r(6, '\0');
  std::memcpy(r.data(), &index, 2);
  std::memcpy(r.data() + 2, &value, 4);
  return r;
}
inline std::string bufrs_text(int16_t index, std::string text) {
  std::string r(2, '\0');
  std::memcpy(r.data(), &index, 2);
  text.resize(30, ' ');
  return r + text;
}

// A PROBE.DIR record of 50 characters, columns as the acquisition program writes them.
inline std::string probe_line(int probe, int drop, int yy, int mm, int dd, int hh, int mi, int samples,
                              const char* lat7, const char* lon8, int sent, const char* text3 = "ABC") {
  char buf[64];
  snprintf(buf, sizeof buf, "%02d%03d%02d%02d%02d%02d%02d%04d%7s%8s%02d%-3.3s", probe, drop, yy, mm, dd, hh, mi,
           samples, lat7, lon8, sent, text3);
  std::string s = buf;
  s.resize(50, ' ');
  return s;
}

// An extended-layout record with k samples and recognisable fields.
inline DropRecord sample_record(int16_t probe, int16_t drop, int16_t sample_count, int k) {
  DropRecord r{.probe_code = probe, .drop_number = drop, .year = 99, .month = 3, .day = 7, .hour = 12,
               .minute = 34, .sample_count = sample_count, .latitude = -12.5075f, .longitude = 145.25f,
               .sent_mark = 0, .format_version = 412, .value_355 = 15, .value_326 = 20, .bottom_depth = 4321,
               .text13 = "TEXT THIRTEEN       ", .text1 = "TEXT ONE                      ", .point_count = 3,
               .point_depth = {10, 1000, 4600}, .point_temp = {2512, 1800, -123}, .samples = {},
               .extended_values = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100}, .text11 = "XYZ",
               .new_equation = 1, .year2 = 5, .month2 = 12, .day2 = 31, .hour2 = 23, .minute2 = 59,
               .second2 = 58};
  for (int i = 0; i < k; ++i) r.samples.push_back(int16_t(1000 + i));
  return r;
}

inline std::string as_string(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

inline std::string drop_file_bytes(const DropRecord& r, bool extended) {
  return as_string(sequential_file({encode_drop_record(r, extended)}));
}

// A rig whose data directory is DATA\ in the station directory.
struct DropRig : Rig {
  DropRig() {
    morb.xbtmet.data_dir = "DATA\\";
    morb.xbtmet.data_dir.resize(50, ' ');
    std::filesystem::create_directories(dir.file("DATA"));
  }
  void probe_dir(const std::string& content) { dir.write("DATA/PROBE.DIR", content); }
  std::string probe_dir() const { return dir.read("DATA/PROBE.DIR"); }
};

}  // namespace morb::test
