#pragma once
// A print-server queue as the first parallel printer. The print system's client
// library is opened at the queue's first use, so a run that prints nothing to a
// queue never loads it.
#include <memory>
#include <string>

#include "devices/printer.hpp"

namespace morb {

// The client library of the print system, by its run-time name.
constexpr const char* kCupsLibraryName = "libcups.so.2";

// What a listing prints is collected and sent as one raw job when it ends. The
// queue is not ready when library can not be loaded, the server can not be
// reached or does not answer in time, or the queue is missing, stopped or
// rejecting jobs; why, and any job that was lost, is told on stderr once each
// when the printer goes (after the screen has been given back).
std::unique_ptr<Printer> make_queue_printer(std::string queue, std::string library = kCupsLibraryName);

}  // namespace morb
