#pragma once
// A receiver's stream read by epochs: the sentences of one second (by the time
// their time field names) gathered and judged together, so that a receiver of any
// make, opened at any point of its stream, gives its time once a whole second of
// it has been read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gps/nmea_sentence.hpp"

namespace morb {

// What the station's set-up names, and what the reading may do without.
struct SentencePreference {
  bool rmc = false;         // RMC named for the fix (else GGA)
  bool zda = false;         // ZDA named for the date
  bool date_needed = true;  // false: a time of day alone goes on the PC's date
};

// The time-bearing sentence types an epoch may hold.
enum EpochType : unsigned { kEpochRmc = 1, kEpochGga = 2, kEpochGns = 4, kEpochZda = 8, kEpochGll = 16 };

class Epoch {
 public:
  bool empty() const { return types_ == 0; }
  int32_t second_of_day() const { return second_; }
  unsigned types() const { return types_; }
  // Adds a sentence of this epoch's second (the first one opens the epoch).
  void add(const NmeaFields& s, const NmeaReading& r, int64_t arrival_us, size_t length);
  // The preferred sentences are all here, or everything the receiver sent in its
  // last epoch (sent_before: its types).
  bool complete(const SentencePreference& p, unsigned sent_before) const;

  struct Part {
    bool present = false;
    std::string name;  // "GNRMC"
    NmeaReading reading;
    size_t length = 0;  // of the sentence as read
  };
  const Part& part(EpochType t) const;
  int32_t first_micros() const { return first_micros_; }
  int64_t first_arrival_us() const { return first_arrival_us_; }

 private:
  Part& part_of(EpochType t);
  int32_t second_ = 0;
  int32_t first_micros_ = 0;      // the fraction of the first time read in it
  int64_t first_arrival_us_ = 0;  // when that sentence had come (monotonic)
  unsigned types_ = 0;
  Part rmc_, gga_, gns_, zda_, gll_;
};

// An epoch judged: usable, or why not.
struct EpochJudgement {
  bool usable = false;
  std::vector<std::string> why;  // "PC clock not set: ..." lines when not usable
  bool dated = false;
  NmeaDate date;
  int32_t second_of_day = 0;
  int32_t micros = 0;
  int16_t quality = 0;  // above 0 when usable
  bool has_satellites = false;
  int16_t satellites = 0;
  bool has_position = false;
  PositionWork position;
  std::string used;  // the sentences the time, date and fix came from: "GNRMC GNZDA"
};

EpochJudgement judge_epoch(const Epoch& e, const SentencePreference& p);

// The type of a sentence type name ("RMC"), 0 for one that carries no time.
unsigned epoch_type_of(std::string_view type);

}  // namespace morb
