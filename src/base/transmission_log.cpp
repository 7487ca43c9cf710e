#include "base/transmission_log.hpp"

#include <fmt/format.h>

#include <ctime>
#include <memory>
#include <optional>

#include "devices/file_system.hpp"

namespace morb {

std::string load_result_text(int16_t status, std::string_view error) {
  if (status == 0) return "sent";
  std::string why(error);
  if (why.empty()) {
    switch (status) {
      case 1: why = "the transmitter needs its initialisation"; break;
      case -2: why = "not enough room in the transmitter buffer"; break;
      default: why = "no valid answer from the transmitter"; break;
    }
  }
  return "failed: " + why;
}

namespace {

// "YYYY-MM-DD HH:MM:SS" of the PC clock, which runs on UTC.
std::string log_time(int64_t utc_seconds) {
  const std::time_t t = std::time_t(utc_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace

std::string transmission_log_line(int64_t utc_seconds, const LoadAttempt& a, std::string_view result) {
  std::string text;
  for (char c : a.text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      text += '^';
      text += char(u == 0x7F ? '?' : u + 0x40);
    } else {
      text += c;
    }
  }
  std::string shown_result;
  for (char c : result) shown_result += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  const std::string record = a.record.empty() ? "" : " record=" + record_name(a.record);
  return fmt::format("{} {} slot={} length={}{} result={} text=|{}|\n", log_time(utc_seconds), a.kind, a.slot,
                     a.length, record, shown_result, text);
}

std::string decode_warning_line(int64_t utc_seconds, std::string_view kind, std::string_view record,
                                std::string_view group, std::string_view fault) {
  std::string why(fault);
  for (char& c : why)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '|') c = ' ';
  return fmt::format("{} DECODE {} record={} group={} fault={}\n", log_time(utc_seconds), kind,
                     record.empty() ? "-" : record_name(record), group.empty() ? "-" : record_name(group), why);
}

std::string record_name(std::string_view record) {
  std::string name(record);
  for (char& c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '_';
  return name;
}

namespace {

constexpr size_t kDateTimeLength = 19;  // "YYYY-MM-DD HH:MM:SS"
constexpr size_t kLongestLine = 4096;   // a load line holds at most 600 characters of text
constexpr std::string_view kRecordKey = " record=";
constexpr std::string_view kResultKey = " result=";
constexpr std::string_view kTextKey = " text=|";

// When line is a load line of kind for record: whether its result is an intent.
std::optional<bool> intent_of(std::string_view line, std::string_view kind, std::string_view record) {
  if (line.size() <= kDateTimeLength + 1 || line.substr(kDateTimeLength + 1, kind.size()) != kind ||
      line.substr(kDateTimeLength + 1 + kind.size(), 1) != " ")
    return std::nullopt;
  // The text comes last and may hold anything; the result ends before it.
  const size_t result_at = line.find(kResultKey);
  if (result_at == std::string_view::npos) return std::nullopt;
  const std::string_view head = line.substr(0, result_at);
  const size_t record_at = head.find(kRecordKey);
  if (record_at == std::string_view::npos) return std::nullopt;
  std::string_view named = head.substr(record_at + kRecordKey.size());
  named = named.substr(0, named.find(' '));
  if (named != record) return std::nullopt;
  std::string_view result = line.substr(result_at + kResultKey.size());
  result = result.substr(0, result.find(kTextKey));
  return result == kIntentResult;
}

}  // namespace

std::optional<std::string> unresolved_intent(FileSystem& files, const std::string& path, std::string_view kind,
                                             std::string_view record) {
  int error = 0;
  const std::unique_ptr<File> file = files.open(path, OpenMode::kRead, error);
  if (!file) return std::nullopt;
  const std::string name = record_name(record);
  std::optional<std::string> intent;
  std::string line;
  bool overlong = false;
  auto line_ends = [&] {
    if (!overlong) {
      if (const auto is_intent = intent_of(line, kind, name))
        intent = *is_intent ? std::optional<std::string>(line.substr(0, kDateTimeLength)) : std::nullopt;
    }
    line.clear();
    overlong = false;
  };
  char buffer[8192];
  for (uint64_t offset = 0;;) {
    size_t got = 0;
    if (file->read_at(offset, buffer, sizeof buffer, got) != 0 || got == 0) break;
    offset += got;
    for (size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        line_ends();
      } else if (line.size() < kLongestLine) {
        line += buffer[i];
      } else {
        overlong = true;
      }
    }
  }
  line_ends();  // a last line without its line end (the write that ended with the program)
  return intent;
}

std::optional<std::string> logged_text(std::string_view line) {
  const size_t at = line.find(kTextKey);
  const size_t end = line.rfind('|');
  if (at == std::string_view::npos || end < at + kTextKey.size()) return std::nullopt;
  return std::string(line.substr(at + kTextKey.size(), end - at - kTextKey.size()));
}

int append_transmission_log(FileSystem& files, const std::string& path, std::string_view line) {
  int error = 0;
  const std::unique_ptr<File> file = files.open(path, OpenMode::kAppendCreate, error);
  if (!file) return error;
  error = write_all_at(*file, 0, line);
  return error != 0 ? error : file->sync();
}

}  // namespace morb
