// Writes sample observations into a station directory, as the suite's recording
// programs leave them, so that every report run has something to send: a SHIP
// observation at the end of data/MET.DAT, an XBT drop in data/PROBE.DIR with its
// drop file, and a coded TESAC message in SDATA/TESAC.DAT. The drop file is made by
// the program's own record encoder. A file that is there is left alone.
//   demo-data DIR     (prints the files it wrote)
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "reports/drop_file.hpp"
#include "reports/sequential_records.hpp"

namespace {

constexpr int kProbeCode = 5;
constexpr int kDropNumber = 23;

bool exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

bool write_new(const std::string& path, const std::string& bytes) {
  if (exists(path)) return true;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "demo-data: %s can not be written\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

// One MET.DAT line (141 columns): date and time YYMMDDhhmm, the sent mark (blank:
// not sent), the call sign in 7, the 21 coded groups, then what the observation
// program keeps for itself.
std::string met_line(const std::tm& t, const std::string& mark) {
  return two(t.tm_year) + two(t.tm_mon + 1) + two(t.tm_mday) + two(t.tm_hour) + "00" + mark + "DEMO1  " +
         two(t.tm_mday) + two(t.tm_hour) + "4" "99123" "51234" "41598" "31012" "00///" "10123" "21001" "40123"
         "52010" "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202" "61234" "81111" "12345"
         "XYZ" "  " "  1 22333-12";
}

// The PROBE.DIR line of a drop (50 columns).
std::string probe_line(const morb::DropRecord& r) {
  char b[96];
  std::snprintf(b, sizeof b, "%02d%03d%02d%02d%02d%02d%02d%04d%7s%8s%02d%-3.3s", r.probe_code, r.drop_number, r.year,
                r.month, r.day, r.hour, r.minute, r.sample_count, "-12.508", " 145.250", 0, "T07");
  std::string s = b;
  s.resize(50, ' ');
  return s;
}

morb::DropRecord sample_drop(const std::tm& t) {
  morb::DropRecord r;
  r.probe_code = kProbeCode;
  r.drop_number = kDropNumber;
  r.year = int16_t(t.tm_year % 100);
  r.month = int16_t(t.tm_mon + 1);
  r.day = int16_t(t.tm_mday);
  r.hour = int16_t(t.tm_hour);
  r.minute = 10;
  r.latitude = -12.5075f;
  r.longitude = 145.25f;
  r.format_version = 412;
  r.value_355 = 15;
  r.value_326 = 20;
  r.bottom_depth = 4321;
  r.text13 = "T-7 PROBE           ";
  r.text1 = "DEMO1 XBT LINE PX30           ";
  // Inflection points of a tropical profile: depth in tenths of a metre,
  // temperature in hundredths of a degree.
  const int16_t depth[] = {0, 450, 820, 1230, 2050, 3100, 4600, 6800, 7600};
  const int16_t temp[] = {2845, 2840, 2711, 2463, 2018, 1502, 1046, 721, 655};
  r.point_count = int16_t(std::size(depth));
  for (size_t i = 0; i < std::size(depth); ++i) {
    r.point_depth[i] = depth[i];
    r.point_temp[i] = temp[i];
  }
  for (int i = 0; i < 150; ++i) r.samples.push_back(int16_t(2845 - i * 14));
  r.sample_count = int16_t(r.samples.size());
  // Wind 27/15 with indicator 1, air -5.3, current 12/34 of method 1, recorder 98.
  r.extended_values = {27, 15, -53, 12, 34, 1, 1, 98, 0, 1};
  r.text11 = "XYZ";
  r.new_equation = 1;
  r.year2 = r.year, r.month2 = r.month, r.day2 = r.day, r.hour2 = r.hour, r.minute2 = 10, r.second2 = 0;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "Usage: demo-data DIR\nWrites sample MET.DAT, PROBE.DIR, a drop file and TESAC.DAT into "
                         "the station DIR (data/ and SDATA/); files that are there are kept.\n");
    return 2;
  }
  const std::string dir = argv[1];
  ::mkdir((dir + "/data").c_str(), 0755);
  ::mkdir((dir + "/SDATA").c_str(), 0755);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  std::tm earlier = t;
  earlier.tm_hour = (t.tm_hour + 21) % 24;

  const morb::DropRecord drop = sample_drop(t);
  const auto drop_bytes = morb::sequential_file({morb::encode_drop_record(drop, true)});
  const std::string drop_name = two(drop.probe_code) + two(drop.year) + two(drop.month) + two(drop.day) + "." +
                                std::string(3 - std::to_string(drop.drop_number).size(), '0') +
                                std::to_string(drop.drop_number);
  const bool ok =
      write_new(dir + "/data/MET.DAT", met_line(earlier, "11") + "\r\n" + met_line(t, "  ") + "\r\n") &&
      write_new(dir + "/data/PROBE.DIR", probe_line(drop) + "\r\n") &&
      write_new(dir + "/data/" + drop_name, std::string(drop_bytes.begin(), drop_bytes.end())) &&
      write_new(dir + "/SDATA/TESAC.DAT",
                "KKXX " + two(t.tm_mday) + two(t.tm_mon + 1) + std::to_string(t.tm_year % 10) + " " + two(t.tm_hour) +
                    "10/ 31250 14525 88870\r\n20000 32845 20050 32840 20100 32711 20200 32018\r\n"
                    "20500 31046 20760 30655 DEMO1\r\n");
  return ok ? 0 : 1;
}
