#include "devices/gps_library.hpp"

#include <dlfcn.h>

namespace morb {

GpsLibrary::~GpsLibrary() {
  if (handle) dlclose(handle);
}

std::unique_ptr<GpsLibrary> load_gps_library(std::string& error) {
  const char* soname = MORB_LIBGPS_SONAME;
  auto lib = std::make_unique<GpsLibrary>();
  lib->handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle) {
    const char* why = dlerror();
    error = std::string("the gpsd client library could not be loaded: ") + (why ? why : soname);
    return nullptr;
  }
#define MORB_GPS_LOOKUP(name)                                                        \
  lib->name = reinterpret_cast<decltype(&::name)>(dlsym(lib->handle, #name));       \
  if (!lib->name) {                                                                 \
    error = std::string("the gpsd client library ") + soname + " lacks " #name;     \
    return nullptr;                                                                 \
  }
  MORB_GPS_FUNCTIONS(MORB_GPS_LOOKUP)
#undef MORB_GPS_LOOKUP
  return lib;
}

}  // namespace morb
