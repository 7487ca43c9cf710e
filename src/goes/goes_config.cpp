#include "goes/goes_config.hpp"

#include <algorithm>
#include <limits>

#include "devices/dos_paths.hpp"
#include "devices/le_bytes.hpp"
#include "console/file_access.hpp"

namespace morb {

namespace {

constexpr const char* kFileName = "CFGOES.CFG";

int16_t saturate16(int32_t v) {
  return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The file layout, walked by the reader and the writer alike.
template <class Bytes, class Config>
void layout(Bytes& io, Config& g) {
  io.i16(g.port);
  io.i16(g.board_channel);
  io.i16(g.line_rate);
  io.i16(g.parity);
  io.i16(g.stop_bits);
  io.i16(g.data_bits);
  io.i16(g.transmitter_state);
  io.text(g.name, kGoesNameLength);
  io.text(g.bathy().id, kGoesIdLength);
  io.i16(g.bathy().channel);
  io.i16(g.bathy_buffer_space);
  io.i32(g.bathy().interval);
  io.i32(g.bathy().time);
  io.text(g.met().id, kGoesIdLength);
  io.i16(g.met().channel);
  io.i16(g.met_buffer_space);
  io.i32(g.met().interval);
  io.i32(g.met().time);
  io.i32(g.transmitter_date);
  io.i32(g.transmitter_time);
  io.i16(g.battery);
  io.i16(g.temperature);
  io.i16(g.forward_power);
  io.i16(g.reflected_power);
  io.i16(g.last_error_code);
  io.i16(g.met_physical_buffer_size);
  io.i16(g.bathy_physical_buffer_size);
  io.i16(g.bathy().preamble);
  io.i16(g.bathy().enabled);
  io.i16(g.met().preamble);
  io.i16(g.met().enabled);
  io.i16(g.model);
}

}  // namespace

void apply_buffer_room(GoesConfig& goes, int32_t bathy_room, int32_t met_room) {
  if (goes.adopt_buffer_sizes) {
    goes.bathy_physical_buffer_size = saturate16(bathy_room);
    goes.met_physical_buffer_size = saturate16(met_room);
  }
  goes.bathy_buffer_space = saturate16(space_from_room(goes, 2, bathy_room));
  goes.met_buffer_space = saturate16(space_from_room(goes, kMetMessage, met_room));
}

int32_t space_from_room(const GoesConfig& goes, int16_t message_number, int32_t room) {
  if (message_number == kMetMessage) return room - (int32_t(goes.met_physical_buffer_size) - kMetUsableSize);
  return room - (int32_t(goes.bathy_physical_buffer_size) - kBathyUsableSize);
}

int16_t buffer_space_of(const GoesConfig& goes, int16_t message_number) {
  return message_number == kMetMessage ? goes.met_buffer_space : goes.bathy_buffer_space;
}

bool slot_holds_data(const GoesConfig& goes, int16_t message_number) {
  const int16_t usable = message_number == kMetMessage ? kMetUsableSize : kBathyUsableSize;
  return buffer_space_of(goes, message_number) != usable;
}

bool buffer_spaces_valid(const GoesConfig& goes) {
  return goes.met_buffer_space >= 0 && goes.met_buffer_space <= kMetUsableSize && goes.bathy_buffer_space >= 0 &&
         goes.bathy_buffer_space <= kBathyUsableSize;
}

std::array<uint8_t, kGoesConfigFileSize> encode_goes_config(const GoesConfig& goes) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  layout(w, goes);
  std::array<uint8_t, kGoesConfigFileSize> bytes{};
  std::copy(out.begin(), out.end(), bytes.begin());
  return bytes;
}

void decode_goes_config(const uint8_t* bytes, GoesConfig& goes) {
  LeReader r({bytes, kGoesConfigFileSize});
  layout(r, goes);
}

Status read_goes_config(FileAccess& files, GoesConfig& goes) {
  FileChannel channel;
  std::string name = kFileName;
  const OpenedFile opened = open_file(files, file_kind::kBinary, name, 0, "OLD", false, channel);
  if (!opened.open) return status_of(opened.status);
  std::array<uint8_t, kGoesConfigFileSize> bytes{};
  const int16_t status = channel.read_exact(bytes.data(), bytes.size());
  if (status == 0) decode_goes_config(bytes.data(), goes);
  channel.close();
  return status_of(status);
}

Status write_goes_config(FileAccess& files, const GoesConfig& goes) {
  const std::string path = files.paths.resolve(kFileName);
  const auto bytes = encode_goes_config(goes);
  bool created = false;
  int16_t status =
      int16_t(files.paths.files().replace(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, created));
  check_replace(files, kFileName, status, created);
  return status_of(status);
}

}  // namespace morb
