#pragma once
// The print system's client library, loaded only when a queue printer is used:
// most runs print nothing, and loading it (with all it pulls in) costs more than
// the rest of the program's start.
#include <cups/cups.h>

#include <memory>
#include <string>

#include "devices/shared_library.hpp"

namespace morb {

// The few libcups functions the queue printer calls.
#define MORB_CUPS_FUNCTIONS(X) \
  X(cupsServer)                \
  X(ippPort)                   \
  X(cupsEncryption)            \
  X(httpConnect2)              \
  X(httpSetTimeout)            \
  X(httpClose)                 \
  X(ippNewRequest)             \
  X(ippAddString)              \
  X(ippAddStrings)             \
  X(cupsDoRequest)             \
  X(ippFindAttribute)          \
  X(ippGetInteger)             \
  X(ippGetBoolean)             \
  X(ippDelete)                 \
  X(cupsLastError)             \
  X(cupsLastErrorString)       \
  X(cupsSetPasswordCB2)        \
  X(cupsCreateJob)             \
  X(cupsStartDocument)         \
  X(cupsWriteRequestData)      \
  X(cupsFinishDocument)

struct CupsLibrary {
#define MORB_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
  MORB_CUPS_FUNCTIONS(MORB_CUPS_MEMBER)
#undef MORB_CUPS_MEMBER
  SharedLibrary library{"the print system library"};
};

// Loads soname and looks up every function; on failure nullptr and error says why.
std::unique_ptr<CupsLibrary> load_cups_library(const char* soname, std::string& error);

}  // namespace morb
