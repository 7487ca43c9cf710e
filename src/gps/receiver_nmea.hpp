#pragma once
// NMEA 0183 receivers: the card on the bus (kind 1) and serial receivers (kinds 2
// and 7), read by epochs until one gives a usable, dated time or the reading's
// time is up (GpsLink::ends_us). The name's RMC (characters 10-12, else GGA) and
// ZDA (kinds 1 and 2, kind 7 with "ZDA" at 16-18) are preferred where the
// receiver sends them; a receiver that sends others is read with what it sends.
// Checksums are verified where a sentence has one. Kind 7 named without RMC and
// ZDA takes a time of day on the PC's date; every other set-up needs the date of
// an RMC or ZDA of the same second.
#include <cstddef>
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

// The longest line read as a sentence: NMEA allows 82 characters, receivers of
// today (RTK) send longer ones with a good checksum.
constexpr size_t kNmeaLineCapacity = 128;

class NmeaReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
