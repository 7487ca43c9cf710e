#include "devices/gps_library.hpp"

namespace morb {

std::unique_ptr<GpsLibrary> load_gps_library(std::string& error) {
  auto lib = std::make_unique<GpsLibrary>();
  if (!lib->library.open(MORB_LIBGPS_SONAME, error)) return nullptr;
#define MORB_GPS_LOOKUP(name) \
  if (!lib->library.find(#name, lib->name, error)) return nullptr;
  MORB_GPS_FUNCTIONS(MORB_GPS_LOOKUP)
#undef MORB_GPS_LOOKUP
  return lib;
}

}  // namespace morb
