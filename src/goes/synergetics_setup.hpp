#pragma once
// The Synergetics half of goes_setup: into set-up mode, program the BATHY and MET
// slots, set the transmitter clock at a whole second, back to run mode.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morb {

struct Morb;
struct BrokenDownTime;
struct GoesConfig;

// The fields of one message slot in GoesConfig, as the set-up sends them and the
// status read fills them. letter is "B" (BATHY) or "M" (MET); off_command is the
// line that switches the slot off.
struct SynergeticsSlot {
  char letter;
  std::string_view off_command;
  std::string& id;
  int16_t& channel;
  int16_t& preamble;
  int32_t& interval;  // HHMMSS
  int32_t& time;      // HHMMSS, first transmission
  int16_t& enabled;
};

// The BATHY slot, then the MET slot.
std::array<SynergeticsSlot, 2> synergetics_slots(GoesConfig& g);

// The command lines for one slot, in order: "IB " + ID, channel (three digits) +
// " CB", preamble digit + " PB", interval "hh mm ss" + " FB", time + " AB" (for the
// MET slot IM, CM, PM, FM, AM), only when the ID is not "XXXXXXXX", the channel is
// 0 or more, the interval above 0 and the time 0 or more; then the off command
// when the slot is not enabled. Control bytes of the ID go out as blanks.
std::vector<std::string> synergetics_slot_commands(const SynergeticsSlot& slot);

// The clock line "YY MM DD hh mm ss T" for a PC clock reading: year of the
// century (96 for a year of century 0, which the transmitter does not take),
// month 1 to 12, each two digits and a blank.
std::string synergetics_clock_line(const BrokenDownTime& t);

// One attempt at the Synergetics set-up. status 0 done, -1 failed; the port is
// closed on return.
void synergetics_setup(Morb& m, int16_t& status);

}  // namespace morb
