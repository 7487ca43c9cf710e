#pragma once
// The record of a drop file, as the XBT acquisition programs write it: one
// binary sequential record, in the extended layout of the current programs or the
// short layout of earlier ones (without the trailing instrument data).
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reports/sequential_records.hpp"

namespace morb {

// ReportValues carried by the extended layout, in file order.
constexpr std::array<int, 10> kExtendedDropValues = {9, 10, 11, 200, 225, 332, 338, 349, 353, 358};

constexpr size_t kDropHeaderBytes = 202;     // everything before the samples
constexpr size_t kDropExtensionBytes = 57;   // everything after them, extended layout
constexpr size_t kDropSentMarkOffset = 24;   // of the 16-bit sent mark in the record
// A record shorter than its layout (read past its end).
constexpr int16_t kRecordTooShort = ENODATA;
// A record whose fields can not be a drop (more than 29 profile points).
constexpr int16_t kBadDropField = EINVAL;
// Samples the extended layout carries: sample_count modulo 4000 (none when that
// is 0 or less).
int extended_sample_count(int16_t sample_count);

// One drop record, field by field as stored (month 1-12, year of century).
struct DropRecord {
  int16_t probe_code = 0, drop_number = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int16_t sample_count = 0;
  float latitude = 0, longitude = 0;
  int16_t sent_mark = 0, format_version = 0;
  int16_t value_355 = 0, value_326 = 0, bottom_depth = 0;
  std::string text13 = std::string(20, ' ');
  std::string text1 = std::string(30, ' ');
  int16_t point_count = 0;
  std::array<int16_t, 29> point_depth{}, point_temp{};
  std::vector<int16_t> samples;
  // Extended layout only.
  std::array<int32_t, 10> extended_values{};
  std::string text11 = std::string(3, ' ');
  int16_t new_equation = 0;
  int16_t year2 = 0, month2 = 0, day2 = 0, hour2 = 0, minute2 = 0, second2 = 0;
};

// Decodes one record; the number of samples comes from its own sample_count
// (extended: modulo 4000; short: as it stands, none when negative). 0, or
// kRecordTooShort when the record ends before the layout (out then unchanged).
// A record longer than its layout is accepted; the rest is not looked at.
int16_t decode_drop_record(std::span<const uint8_t> record, bool extended, DropRecord& out);

// The bytes of a record: 2k + 259 in the extended layout, 2k + 202 in the
// short, k the number of samples in r.samples.
std::vector<uint8_t> encode_drop_record(const DropRecord& r, bool extended);

// Reads the first record of a drop file's bytes: the extended layout first, then
// the short one. 0 with extended telling which, else the status of the short
// attempt (framing fault, end of file, too short). where: the record's place.
int16_t read_drop_bytes(std::span<const uint8_t> file, DropRecord& out, bool& extended,
                        RecordSpan* where = nullptr);

}  // namespace morb
