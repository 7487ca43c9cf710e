#pragma once
// The daily transmission schedule of the transmitter's two buffers and the guard
// that keeps every transmitter dialogue off the line around a transmission.
// Times of day and intervals are HHMMSS-coded (hour x 10000 + minute x 100 +
// second); the slot arithmetic itself is done in seconds since midnight, so that
// intervals such as 00:30 or 00:45 give the true series T, T + I, T + 2I, ...
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

class Clock;
struct TransmitterLink;

constexpr int32_t kSecondsPerDay = 86400;
// The transmit window of a scheduled time s: s - 30 s to s + 75 s, both included.
constexpr int32_t kWindowBeforeSeconds = 30;
constexpr int32_t kWindowAfterSeconds = 75;

// Status of transmit_window_wait.
constexpr Status kNoTransmissionDue = Status::kOk;
constexpr Status kWindowAborted = Status::kFailed;

// Seconds of an HHMMSS-coded value, field by field (sign as the coded value, so
// -1 is -1 s).
int32_t hhmmss_to_seconds(int32_t hhmmss);
// HHMMSS of the time of day of a count of seconds since a midnight (any sign).
int32_t seconds_to_hhmmss(int32_t seconds);
// The first slot of the day: T mod I, in seconds after midnight (I > 0).
int32_t first_slot_of_day(int32_t time_hhmmss, int32_t interval_hhmmss);

// A first transmission time brought up to date at the time of day now (all HHMMSS):
// the first time of the day's series (T mod I) + k I that is not earlier than now;
// when that lies at or past midnight, the first slot of the day. An interval of 0
// or less leaves the time as it is. This is what the transmitter set-up sends.
int32_t bring_transmit_time_up_to_date(int32_t now_hhmmss, int32_t time_hhmmss,
                                       int32_t interval_hhmmss);

// The slot of the series that the moment now_of_day (seconds after midnight,
// 0-86399) belongs to: the latest slot at or before now when it is at most 75 s
// ago, else the next one (past midnight the series goes on into the next day;
// slots before the first of the day do not count). time := that slot's time of
// day (HHMMSS). Returns true when now lies in its window. With an interval of 0 or
// less: false, time unchanged.
bool transmit_slot_at(int32_t now_of_day, int32_t& time_hhmmss, int32_t interval_hhmmss);

// transmit_slot_at for the PC clock's time of day now.
bool next_transmit_time(Clock& clock, int32_t& time_hhmmss, int32_t interval_hhmmss);

// Brings one slot's first transmission time up to date at the PC clock's time of
// day, which also becomes the transmitter time of GoesConfig (both set-ups).
void bring_slot_time_up_to_date(TransmitterLink& link, int32_t& time_hhmmss, int32_t interval_hhmmss);

// Sleeps to the next whole second of the PC clock (waits that read the clock
// "again and again" must not spin).
void sleep_to_next_second(Clock& clock);

// Holds the operator while the bathy or met buffer is in its transmit window:
// shows the coming times, asks whether to abort, and checks again after
// message_delay_ms. 0 (kNoTransmissionDue) or -1 (kWindowAborted).
Status transmit_window_wait(TransmitterLink& link);

}  // namespace morb
