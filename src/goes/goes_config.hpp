#pragma once
// GoesConfig, the transmitter record, and its file CFGOES.CFG (106 bytes,
// little-endian, written by the suite's set-up program and rewritten by us).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/status.hpp"

namespace morb {

struct FileAccess;

// The largest message the program lets each transmitter buffer hold. Constants
// of the program, never stored in CFGOES.CFG.
constexpr int16_t kMetUsableSize = 426;
constexpr int16_t kBathyUsableSize = 500;

// Model codes.
constexpr int16_t kModelSynergetics = 1;
constexpr int16_t kModelSutron = 2;

// Transmitter state values.
constexpr int16_t kTransmitterEnabled = 1;
constexpr int16_t kTransmitterNotEnabled = 0;
constexpr int16_t kNoTransmitter = -1;

constexpr size_t kGoesConfigFileSize = 106;
constexpr size_t kGoesNameLength = 20;
constexpr size_t kGoesIdLength = 8;

// One message slot of the transmitter: what the set-up sends and the status read
// fills.
struct MessageSlot {
  std::string id = std::string(kGoesIdLength, ' ');  // 8 hexadecimal digits
  int16_t channel = 0;                               // GOES channel 1 to 266
  int16_t preamble = 0;
  int32_t interval = 0;  // HHMMSS; 0 = slot not transmitting
  int32_t time = 0;      // HHMMSS, first transmission
  int16_t enabled = 0;   // 1 enabled, 0 disabled

  bool operator==(const MessageSlot&) const = default;
};

// Indices of GoesConfig::slots.
constexpr size_t kBathySlotIndex = 0;
constexpr size_t kMetSlotIndex = 1;
// The loader's message numbers: 1 is the MET slot, any other the BATHY slot.
constexpr int16_t kMetMessage = 1;

// Times and intervals are HHMMSS (123000 is 12:30:00, 30000 is three hours); the
// transmitter date is YYMMDD; -1 marks a value the transmitter did not give.
// Texts are blank-padded to their full length.
struct GoesConfig {
  // Link group.
  int16_t port = 0;           // serial port 0 or 1
  int16_t board_channel = 0;  // with port 1 and >= 1: channel of the multi-port board
  int16_t line_rate = 0;      // bit/s
  int16_t parity = 0;         // 0 even, 1 odd, 2 space, 3 mark, 4 none
  int16_t stop_bits = 0;
  int16_t data_bits = 0;
  int16_t transmitter_state = 0;  // 1 enabled, 0 not enabled, -1 no transmitter in use
  int16_t model = 0;              // 1 Synergetics, 2 Sutron, other: none supported
  std::string name = std::string(kGoesNameLength, ' ');

  // Message group: the BATHY slot (the transmitter's buffer 1), then the MET slot
  // (buffer 2), in the order of the file.
  std::array<MessageSlot, 2> slots{};
  MessageSlot& bathy() { return slots[kBathySlotIndex]; }
  const MessageSlot& bathy() const { return slots[kBathySlotIndex]; }
  MessageSlot& met() { return slots[kMetSlotIndex]; }
  const MessageSlot& met() const { return slots[kMetSlotIndex]; }

  // Last status read from the transmitter.
  int32_t transmitter_date = 0;    // YYMMDD
  int32_t transmitter_time = 0;    // HHMMSS
  int16_t bathy_buffer_space = 0;  // room left, valid 0 to 500
  int16_t met_buffer_space = 0;    // room left, valid 0 to 426
  int16_t battery = 0;             // tenths of a volt
  int16_t temperature = 0;
  int16_t forward_power = 0;
  int16_t reflected_power = 0;
  int16_t last_error_code = 0;

  // Buffer sizes as last adopted from the transmitter.
  int16_t met_physical_buffer_size = 0;
  int16_t bathy_physical_buffer_size = 0;

  // In memory only: take the room the transmitter reports at the next status read
  // as the physical buffer sizes.
  int16_t adopt_buffer_sizes = 0;
  bool status_read = false;  // in memory: the last status read of the transmitter succeeded

  static constexpr int16_t met_usable_size = kMetUsableSize;
  static constexpr int16_t bathy_usable_size = kBathyUsableSize;

  bool operator==(const GoesConfig&) const = default;
};

// The buffer arithmetic of every status read, both models. bathy_room and
// met_room are the free bytes the transmitter reports. With adopt_buffer_sizes
// set they become the physical sizes; the buffer spaces are then the room less
// the part of each buffer beyond its usable size. A result beyond 16 bits is held
// at the 16-bit limit, so it still reads as out of range instead of wrapping.
void apply_buffer_room(GoesConfig& goes, int32_t bathy_room, int32_t met_room);

// The buffer space of the slot of a loader's message number, and whether that
// buffer already holds data (its space is not its usable size).
int16_t buffer_space_of(const GoesConfig& goes, int16_t message_number);
bool slot_holds_data(const GoesConfig& goes, int16_t message_number);
// The buffer space that a free room the transmitter reports stands for in the
// slot of message_number (the room less the part of the buffer beyond its usable
// size), unsaturated.
int32_t space_from_room(const GoesConfig& goes, int16_t message_number, int32_t room);

// True when both buffer spaces lie within 0 to their usable size.
bool buffer_spaces_valid(const GoesConfig& goes);

// The 106 bytes of CFGOES.CFG (the model code is the last word).
std::array<uint8_t, kGoesConfigFileSize> encode_goes_config(const GoesConfig& goes);
// Fills every stored field from the 106 bytes; adopt_buffer_sizes is left alone.
void decode_goes_config(const uint8_t* bytes, GoesConfig& goes);

// Reads CFGOES.CFG from the current directory into goes. Status 0, the open
// status (-1 when the file is missing), or the read status (end of file for a file
// shorter than 106 bytes). Quiet: the caller turns a failure into the stop.
Status read_goes_config(FileAccess& files, GoesConfig& goes);

// Rewrites CFGOES.CFG from goes as a whole (a crash leaves the old file or the
// new one). Status 0 or the errno of the failing step. A write error shows the
// error dialog; a file that can not be created is left as it was, without comment.
Status write_goes_config(FileAccess& files, const GoesConfig& goes);

}  // namespace morb
