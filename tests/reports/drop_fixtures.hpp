#pragma once
// Small PROBE.DIR and drop-file fixtures, built field by field.
#include <string>
#include <vector>

#include "reports/drop_file.hpp"
#include "reports/sequential_records.hpp"
#include "support/fakes.hpp"

namespace morb::test {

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
  DropRecord r;
  r.probe_code = probe;
  r.drop_number = drop;
  r.year = 99;
  r.month = 3;
  r.day = 7;
  r.hour = 12;
  r.minute = 34;
  r.sample_count = sample_count;
  r.latitude = -12.5075f;
  r.longitude = 145.25f;
  r.sent_mark = 0;
  r.format_version = 412;
  r.value_355 = 15;
  r.value_326 = 20;
  r.bottom_depth = 4321;
  r.text13 = "TEXT THIRTEEN       ";
  r.text1 = "TEXT ONE                      ";
  r.point_count = 3;
  r.point_depth[0] = 10;
  r.point_depth[1] = 1000;
  r.point_depth[2] = 4600;
  r.point_temp[0] = 2512;
  r.point_temp[1] = 1800;
  r.point_temp[2] = -123;
  for (int i = 0; i < k; ++i) r.samples.push_back(int16_t(1000 + i));
  r.extended_values = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  r.text11 = "XYZ";
  r.new_equation = 1;
  r.year2 = 5;
  r.month2 = 12;
  r.day2 = 31;
  r.hour2 = 23;
  r.minute2 = 59;
  r.second2 = 58;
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
