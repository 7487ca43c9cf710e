#include "gps/gps_config.hpp"

#include <vector>

#include "devices/le_bytes.hpp"
#include "console/file_access.hpp"

namespace morb {

namespace {

constexpr const char* kFileName = "CFGPS.CFG";

// The file layout, walked by the reader and the writer alike. The port-open flag
// lies between the data bits and the card base in the record, but not in the file.
template <class Bytes, class Config>
void layout(Bytes& io, Config& g) {
  io.i16(g.gps_kind);
  io.i16(g.gps_port);
  io.i16(g.gps_board_channel);
  io.i16(g.gps_rate);
  io.i16(g.gps_parity);
  io.i16(g.gps_stop_bits);
  io.i16(g.gps_data_bits);
  io.i16(g.gps_card_base);
  io.text(g.gps_name, kGpsNameLength);
  io.text(g.reserved, 4);
}

}  // namespace

void decode_gps_config(const uint8_t* bytes, GpsConfig& gps) {
  LeReader r({bytes, kGpsConfigFileSize});
  layout(r, gps);
}

std::array<uint8_t, kGpsConfigFileSize> encode_gps_config(const GpsConfig& gps) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  layout(w, gps);
  std::array<uint8_t, kGpsConfigFileSize> bytes{};
  std::copy(out.begin(), out.end(), bytes.begin());
  return bytes;
}

void read_gps_config(FileAccess& files, GpsConfig& gps, Status& status) {
  FileChannel channel;
  std::string name = kFileName;
  const OpenedFile opened = open_file(files, file_kind::kBinary, name, 0, "OLD", false, channel);
  status = status_of(opened.status);
  if (!opened.open) return;
  std::array<uint8_t, kGpsConfigFileSize> bytes{};
  status = status_of(channel.read_exact(bytes.data(), bytes.size()));
  if (ok(status)) decode_gps_config(bytes.data(), gps);
}

}  // namespace morb
