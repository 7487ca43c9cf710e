#pragma once
// GpsConfig: which GPS receiver is fitted and how it is connected, from the
// 40-byte CFGPS.CFG that the suite's set-up program writes (we only read it).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/status.hpp"

namespace morb {

struct FileAccess;

constexpr size_t kGpsConfigFileSize = 40;
constexpr size_t kGpsNameLength = 20;

// All zero at program start: kind 0 reads nothing from a receiver.
struct GpsConfig {
  int16_t gps_kind = 0;           // 0-8; 1 card, 2 and 7 NMEA, 3 4 6 8 query protocols
  int16_t gps_port = 0;           // serial port index 0 or 1
  int16_t gps_board_channel = 0;  // multi-port board channel, port 1 only; 0 = default address
  int16_t gps_rate = 0;           // bit/s
  int16_t gps_parity = 0;         // 0 even, 1 odd, 2 space, 3 mark, 4 none
  int16_t gps_stop_bits = 0;
  int16_t gps_data_bits = 0;
  bool gps_port_open = false;  // in memory only: the GPS code holds the port open
  int16_t gps_card_base = 0;   // I/O base of the receiver card (kind 1)
  // Characters as stored. For NMEA receivers characters 10-12 "RMC" select RMC
  // instead of GGA, characters 16-18 "ZDA" make kind 7 read ZDA as well.
  std::string gps_name = std::string(kGpsNameLength, '\0');
  std::string reserved = std::string(4, '\0');  // read with the record, not used here
};

// The 40 bytes of CFGPS.CFG (little-endian; the port-open flag is not stored).
// decode leaves gps_port_open alone.
void decode_gps_config(const uint8_t* bytes, GpsConfig& gps);
std::array<uint8_t, kGpsConfigFileSize> encode_gps_config(const GpsConfig& gps);

// Reads the first 40 bytes of CFGPS.CFG from the current directory into gps.
// status 0; -1 when the file does not exist; the read status (end of file) when it
// is shorter; else the open error. On failure gps keeps what it had. Quiet: the
// driver turns any nonzero status into the "CFGPS" stop.
void read_gps_config(FileAccess& files, GpsConfig& gps, Status& status);

}  // namespace morb
