#pragma once
// The exit statuses of a run, the same with and without a terminal (morb(1)).
namespace morb::exit_status {

constexpr int kDone = 0;            // the report loaded and confirmed (0-3), the status read (4), the session
constexpr int kStationError = 1;    // a station or configuration file missing, unreadable or not written
constexpr int kUsageError = 2;      // the command line or morb.toml, or a session without a terminal
constexpr int kStationBusy = 3;     // another run holds the station
constexpr int kNothingToSend = 4;   // already sent, no data, a message type not for GOES
constexpr int kTransmitterFailed = 5;  // no device, no answer, the load refused or not confirmed
constexpr int kUnresolved = 6;      // an earlier load of this record may have gone out: not sent again
constexpr int kSignalBase = 128;    // + the signal that ended the run (SIGHUP 129, SIGTERM 143)

}  // namespace morb::exit_status
