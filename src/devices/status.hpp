#pragma once
// The result of a dialogue or a file operation, as the program has always kept it:
// a 16-bit value that is shown, stored and compared as such (0 success, -1
// failed, -999 no answer, -1000 ESC, an errno of a file operation, ...). A named
// type, so a result is never mistaken for a count or a length; each subsystem
// names the values it gives next to the routines that give them.
#include <cstdint>

namespace morb {

enum class Status : int16_t { kOk = 0, kFailed = -1 };

constexpr int16_t value_of(Status s) { return static_cast<int16_t>(s); }
constexpr Status status_of(int v) { return static_cast<Status>(static_cast<int16_t>(v)); }
constexpr bool ok(Status s) { return s == Status::kOk; }

}  // namespace morb
