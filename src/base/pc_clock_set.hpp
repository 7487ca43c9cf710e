#pragma once
#include <cstdint>
// Setting the PC clock from a time read from outside (the transmitter clock, or
// the GPS receiver), kept in the clock record.
namespace morb {

class PcClock;
struct ClockRecord;
struct BrokenDownTime;

// The PC time of day lies within two minutes of midnight (23:58:00 to 00:02:59),
// where a time of day may land on the wrong date: the clock is not set then.
bool near_midnight(const BrokenDownTime& pc_time);
// What the PC clock is set from a clock-work value: work_time whole when its year
// is not 0, else its time of day on the date of pc_time (not yet normalised).
BrokenDownTime time_to_set(const BrokenDownTime& work_time, const BrokenDownTime& pc_time);

// Sets the PC clock from the clock-work value record.work_time: the whole date
// and time when its year is not 0, else its time of day on the date of the PC
// clock reading record.pc_time. Nothing is set within two minutes of midnight
// (PC time 23:58:00 to 00:02:59), so the date can not land on the wrong day.
// After a setting, work_seconds holds the value set and pc_seconds/pc_time a
// fresh reading. True when the clock was set; a platform that refuses (no right
// to set the clock) goes to the PcClock's refusal, and false is returned.
bool set_pc_clock_from_record(PcClock& pc_clock, ClockRecord& record);
// The same with a time known finer than the second: the PC clock is set to
// utc_us exactly (microseconds since 1970), work_time and work_seconds hold its
// whole seconds afterwards.
bool set_pc_clock_exactly(PcClock& pc_clock, ClockRecord& record, int64_t utc_us);

}  // namespace morb
