#include "gps/receiver_kind.hpp"

#include "gps/receiver_aj.hpp"
#include "gps/receiver_inf.hpp"
#include "gps/receiver_nmea.hpp"
#include "gps/receiver_run.hpp"
#include "gps/receiver_xt.hpp"

namespace morb {

namespace {

// Kinds that have no receiver to read (none fitted, or a port opened only).
class NoReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink&, GpsFix fix, int16_t, Status&) const override { return fix; }
  bool reads_anything() const override { return false; }
};

}  // namespace

const GpsReceiver& receiver_of(int16_t kind) {
  static const NoReceiver none;
  static const NmeaReceiver nmea;
  static const InfReceiver inf;
  static const RunReceiver run;
  static const AjReceiver aj;
  static const XtReceiver xt;
  switch (kind) {
    case 1:
    case 2:
    case 7: return nmea;
    case 3: return inf;
    case 4: return run;
    case 6: return aj;
    case 8: return xt;
    default: return none;
  }
}

}  // namespace morb
