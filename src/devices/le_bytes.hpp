#pragma once
// Little-endian fields of the suite's binary files, read and written by one
// layout walk: a layout function calls i16/i32/f32/text on either side, so the
// reader and the writer of a format can not disagree.
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morb {

class LeWriter {
 public:
  explicit LeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void i16(int16_t v) { put(uint32_t(uint16_t(v)), 2); }
  void i32(int32_t v) { put(uint32_t(v), 4); }
  void f32(float v) { put(std::bit_cast<uint32_t>(v), 4); }
  // n characters, blank-padded.
  void text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(i < s.size() ? uint8_t(s[i]) : uint8_t(' '));
  }

 private:
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

// Reading past the end leaves the field as it was and clears ok().
class LeReader {
 public:
  explicit LeReader(std::span<const uint8_t> in) : in_(in) {}
  void i16(int16_t& v) {
    if (have(2)) v = int16_t(uint16_t(take(2)));
  }
  void i32(int32_t& v) {
    if (have(4)) v = int32_t(take(4));
  }
  void f32(float& v) {
    if (have(4)) v = std::bit_cast<float>(take(4));
  }
  void text(std::string& s, size_t n) {
    if (!have(n)) return;
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
  }
  bool ok() const { return ok_; }
  size_t position() const { return pos_; }

 private:
  bool have(size_t n) {
    if (ok_ && in_.size() - pos_ >= n) return true;
    ok_ = false;
    return false;
  }
  uint32_t take(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(in_[pos_ + size_t(i)]) << (8 * i);
    pos_ += size_t(n);
    return v;
  }
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace morb
