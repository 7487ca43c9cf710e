/*
 * Gathers the sentences of one second and judges them together into a time with its date, fix,
 * satellites and position, or into the reasons why none can be given. Epoch::add files each
 * sentence under its type and sets a bit in types_, complete reads those bits to tell when waiting
 * can end, and judge_epoch picks the source of each value. The second is fixed by the first
 * sentence added and later ones are not compared with it, so the caller must start a new Epoch
 * when the second changes.
 */
#include "gps/nmea_epoch.hpp"

#include <cstdio>

namespace morb {

namespace {

std::string date_text(const NmeaDate& d) {
  // Three int16_t values take at most 6 characters each, so 21 with dashes and terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

bool same_date(const NmeaDate& a, const NmeaDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

void append_name(std::string& used, const std::string& name) {
  // One RMC giving both fix and date is named once.
  if (used.find(name) != std::string::npos) return;
  if (!used.empty()) used += ' ';
  used += name;
}

}  // namespace

unsigned epoch_type_of(std::string_view type) {
  if (type == "RMC") return kEpochRmc;
  if (type == "GGA") return kEpochGga;
  if (type == "GNS") return kEpochGns;
  if (type == "ZDA") return kEpochZda;
  if (type == "GLL") return kEpochGll;
  return 0;
}

Epoch::Part& Epoch::part_of(EpochType t) {
  switch (t) {
    case kEpochRmc: return rmc_;
    case kEpochGga: return gga_;
    case kEpochGns: return gns_;
    case kEpochZda: return zda_;
    default: return gll_;
  }
}

const Epoch::Part& Epoch::part(EpochType t) const { return const_cast<Epoch*>(this)->part_of(t); }

void Epoch::add(const NmeaFields& s, const NmeaReading& r, int64_t arrival_us, size_t length) {
  const unsigned type = epoch_type_of(s.type);
  if (type == 0 || !r.has_time) return;
  if (types_ == 0) {
    second_ = r.second_of_day;
    first_micros_ = r.micros;
    first_arrival_us_ = arrival_us;
  }
  types_ |= type;
  Part& p = part_of(EpochType(type));
  if (p.present) return;  // a receiver of several fixes a second: the first of each
  p.present = true;
  // Copied, as s.name is only a view into the line that was split.
  p.name = std::string(s.name);
  p.reading = r;
  p.length = length;
}

bool Epoch::complete(const SentencePreference& p, unsigned sent_before) const {
  const unsigned preferred = (p.rmc ? kEpochRmc : kEpochGga) | (p.zda ? kEpochZda : 0u);
  if ((types_ & preferred) == preferred) return true;
  // Without the zero test, an unknown last epoch would match any types_, even an empty one.
  return sent_before != 0 && (types_ & sent_before) == sent_before;
}

EpochJudgement judge_epoch(const Epoch& e, const SentencePreference& p) {
  EpochJudgement j;
  j.second_of_day = e.second_of_day();
  j.micros = e.first_micros();
  // The fix: the named sentence where the receiver sends it, else what it sends.
  const EpochType named = p.rmc ? kEpochRmc : kEpochGga;
  const Epoch::Part* fix = nullptr;
  // The first sentence with a verdict decides, even a refusal: with RMC named and its status V, a
  // GGA of quality 1 is not consulted.
  for (EpochType t : {named, kEpochRmc, kEpochGga, kEpochGns}) {
    if (e.part(t).present && e.part(t).reading.fix != FixSays::kNothing) {
      fix = &e.part(t);
      break;
    }
  }
  if (fix == nullptr) {
    j.why = {"PC clock not set: no RMC, GGA or GNS sentence gives the fix."};
    return j;
  }
  if (fix->reading.fix != FixSays::kUsable) {
    j.why = {"PC clock not set: the receiver has no usable fix."};
    return j;
  }
  // The date: ZDA where it is named, else RMC, else whichever of the two came.
  const Epoch::Part& rmc = e.part(kEpochRmc);
  const Epoch::Part& zda = e.part(kEpochZda);
  const bool rmc_dated = rmc.present && rmc.reading.has_date;
  const bool zda_dated = zda.present && zda.reading.has_date;
  if (rmc_dated && zda_dated && !same_date(rmc.reading.date, zda.reading.date)) {
    j.why = {"PC clock not set: the RMC and ZDA dates of one second disagree.",
             "RMC " + date_text(rmc.reading.date) + "  ZDA " + date_text(zda.reading.date)};
    return j;
  }
  // With both dates present, ZDA wins only where p.zda is set; a lone date is taken whatever the
  // preference.
  const Epoch::Part* dated = zda_dated && (p.zda || !rmc_dated) ? &zda : rmc_dated ? &rmc : nullptr;
  if (dated == nullptr && p.date_needed) {
    j.why = {"PC clock not set: no RMC or ZDA sentence gives the date."};
    return j;
  }
  j.usable = true;
  j.quality = fix->reading.quality;
  append_name(j.used, fix->name);
  if (dated != nullptr) {
    j.dated = true;
    j.date = dated->reading.date;
    append_name(j.used, dated->name);
  }
  // RMC readings carry no satellite count, so with RMC named the count comes from GGA, then GNS.
  for (EpochType t : {fix == &e.part(kEpochGga) ? kEpochGga : named, kEpochGga, kEpochGns}) {
    const Epoch::Part& part = e.part(t);
    if (part.present && part.reading.has_satellites) {
      j.has_satellites = true;
      j.satellites = part.reading.satellites;
      break;
    }
  }
  // The fix's own sentence comes first, so that position and fix agree where possible.
  const Epoch::Part* placed = fix->reading.has_position ? fix : nullptr;
  for (EpochType t : {kEpochRmc, kEpochGga, kEpochGns})
    if (placed == nullptr && e.part(t).present && e.part(t).reading.has_position) placed = &e.part(t);
  if (placed != nullptr) {
    j.has_position = true;
    j.position = placed->reading.position;
  }
  return j;
}

}  // namespace morb
