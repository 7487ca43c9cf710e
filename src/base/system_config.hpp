#pragma once
// SystemConfig: the 35 words of CFSYS.CFG. Most belong to other programs of the
// suite and are carried through unchanged.
#include <array>
#include <cstdint>

namespace morb {

struct SystemConfig {
  std::array<int16_t, 35> words{};  // file words 1..35 at index 0..34

  int16_t& word(int n) { return words[n - 1]; }
  int16_t word(int n) const { return words[n - 1]; }

  bool recorder_flag_a() const { return (word(2) & 0xFF) != 0; }
  bool recorder_flag_b() const { return (word(3) & 0xFF) != 0; }
  int16_t message_delay_ms() const { return word(6); }
  int16_t board_base() const { return word(7); }
  int16_t printer_present() const { return word(8); }
  int16_t goes_enabled() const { return word(9); }
  bool gps_enabled() const { return (word(10) & 0xFF) != 0; }
  bool report_mode() const { return (word(11) & 0xFF) != 0; }
  // A byte flag: only the low byte is ours; the high byte is kept as read.
  void set_report_mode(bool on) { word(11) = int16_t((word(11) & 0xFF00) | (on ? 1 : 0)); }
  int16_t blank_after_s() const { return word(19); }
  int16_t sent_mark_code() const { return word(23); }
  int16_t display_type() const { return word(24); }
  int16_t colour_enabled() const { return word(35); }
};


}  // namespace morb
