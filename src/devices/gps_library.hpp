#pragma once
// The gpsd client library, loaded only when gpsd is the GPS source: most stations
// read their receiver themselves, and the library pulls in nine more (D-Bus,
// systemd, a crypto library, three compressors) that every start would load.
#include <gps.h>

#include <memory>
#include <string>

#include "devices/shared_library.hpp"

namespace morb {

// The few libgps functions the gpsd client calls.
#define MORB_GPS_FUNCTIONS(X) \
  X(gps_open)                 \
  X(gps_stream)               \
  X(gps_waiting)              \
  X(gps_read)                 \
  X(gps_close)                \
  X(gps_errstr)

struct GpsLibrary {
#define MORB_GPS_MEMBER(name) decltype(&::name) name = nullptr;
  MORB_GPS_FUNCTIONS(MORB_GPS_MEMBER)
#undef MORB_GPS_MEMBER
  SharedLibrary library{"the gpsd client library"};
};

// The library as this program was built against it (its soname); null with
// error set when it can not be loaded or lacks a function.
std::unique_ptr<GpsLibrary> load_gps_library(std::string& error);

}  // namespace morb
