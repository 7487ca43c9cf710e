#include "devices/cups_library.hpp"

#include <dlfcn.h>

namespace morb {

CupsLibrary::~CupsLibrary() {
  if (handle) dlclose(handle);
}

std::unique_ptr<CupsLibrary> load_cups_library(const char* soname, std::string& error) {
  auto lib = std::make_unique<CupsLibrary>();
  lib->handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle) {
    const char* why = dlerror();
    error = std::string("the print system library could not be loaded: ") + (why ? why : soname);
    return nullptr;
  }
#define MORB_CUPS_LOOKUP(name)                                                   \
  lib->name = reinterpret_cast<decltype(&::name)>(dlsym(lib->handle, #name));    \
  if (!lib->name) {                                                              \
    error = std::string("the print system library ") + soname + " lacks " #name; \
    return nullptr;                                                              \
  }
  MORB_CUPS_FUNCTIONS(MORB_CUPS_LOOKUP)
#undef MORB_CUPS_LOOKUP
  return lib;
}

}  // namespace morb
