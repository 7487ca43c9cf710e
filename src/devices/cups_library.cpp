/*
 * Opens the client library at run time and resolves its listed functions, all or nothing.
 */
#include "devices/cups_library.hpp"

namespace morb {

std::unique_ptr<CupsLibrary> load_cups_library(const char* soname, std::string& error) {
  auto lib = std::make_unique<CupsLibrary>();
  if (!lib->library.open(soname, error)) return nullptr;
// The first missing symbol discards the whole table, so callers never see a null entry.
#define MORB_CUPS_LOOKUP(name) \
  if (!lib->library.find(#name, lib->name, error)) return nullptr;
  MORB_CUPS_FUNCTIONS(MORB_CUPS_LOOKUP)
#undef MORB_CUPS_LOOKUP
  return lib;
}

}  // namespace morb
