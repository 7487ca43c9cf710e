#pragma once
// Start-up: the command tail, the trace channel, CFSYS.CFG, colours and pages.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/system_config.hpp"
#include "devices/status.hpp"

namespace morb {

struct Morb;

constexpr int kSelectorLength = 40;
constexpr size_t kSystemConfigBytes = 72;

// The work selector from the command tail: leading blanks skipped, at most 40
// characters kept, blank-padded to 40.
std::string get_command_tail(std::string_view tail);
void text_upper(std::string& text);

// CFSYS.CFG <-> the leading word and SystemConfig (36 little-endian words).
// decode takes the whole words of bytes and leaves the rest as it was.
std::string encode_system_config(int16_t leading_word, const SystemConfig& system);
void decode_system_config(std::string_view bytes, int16_t& leading_word, SystemConfig& system);
std::string encode_system_config(const Morb& m);
void decode_system_config(Morb& m, std::string_view bytes);

// read: 0, kSystemConfigNotOpened when the file can not be opened, else the read
// status (end of file for a short file). write: 0 or the error of the replace.
constexpr Status kSystemConfigNotOpened = status_of(1);
Status read_system_config(Morb& m);
Status write_system_config(Morb& m);

// Everything before the driver's work; tail is the joined command line.
void startup(Morb& m, std::string_view tail);

}  // namespace morb
