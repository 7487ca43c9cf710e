// The named fields of every station file. GoesConfig is reached from this file
// only, so a change of its record touches these lines alone.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "bufrs_fields.hpp"
#include "field.hpp"
#include "program/goes_setup_dialog.hpp"
#include "reports/profile_message.hpp"

namespace morb::config {

namespace {

constexpr FileId kSys = FileId::System;
constexpr FileId kGoes = FileId::Goes;
constexpr FileId kGps = FileId::Gps;
constexpr FileId kXbt = FileId::XbtMet;
constexpr FileId kInstall = FileId::Install;

const std::vector<std::pair<std::string, int>> kParities = {
    {"even", 0}, {"odd", 1}, {"space", 2}, {"mark", 3}, {"none", 4}};

// The rates of the serial driver's table.
constexpr int kRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200};

std::string rate_rule(int64_t v) {
  if (std::find(std::begin(kRates), std::end(kRates), v) != std::end(kRates)) return "";
  return fmt::format("{} is not a rate of the serial driver (110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200)", v);
}

std::string channel_rule(int64_t v) {
  return valid_goes_channel(int32_t(v)) ? ""
                                        : fmt::format("{} is not a valid US or international channel (1 to 202, or "
                                                      "an even channel up to 266)", v);
}

std::string hex_id_rule(std::string& t) {
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (t.size() != kGoesIdLength || t.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return fmt::format("\"{}\" is not 8 hexadecimal digits", t);
  return "";
}

std::string printable_rule(std::string& t) {
  for (char c : t)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return "holds a character that is not printable";
  return "";
}

std::string data_dir_rule(std::string& t) {
  return !t.empty() && t.back() == '\\' ? "" : fmt::format("\"{}\" does not end with a backslash", t);
}

std::string drive_rule(std::string& t) {
  if (t.size() != 1 || !std::isalpha(static_cast<unsigned char>(t[0]))) return fmt::format("\"{}\" is not a drive letter", t);
  t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
  return "";
}

void add_system(std::vector<Field>& f) {
  f.push_back(number("system.leading_word", kSys, "integer, offset 0: not interpreted, kept", -32768, 32767,
                     [](auto& s) -> auto& { return s.leading_word; }));
  auto word = [&](int n, std::string key, std::string about) {
    f.push_back(number("system." + key, kSys, fmt::format("word {}, offset {}: {}", n, 2 * n, about), -32768, 32767,
                       [n](auto& s) -> auto& { return s.system.words[size_t(n - 1)]; }));
  };
  auto unused = [&](int n) { word(n, fmt::format("word_{}", n), "not used by morb, kept for the suite"); };
  auto bool_word = [&](int n, std::string key, std::string about, bool nonzero_is_yes) {
    f.push_back(flag("system." + key, kSys, fmt::format("word {}, offset {}: {}", n, 2 * n, about),
                     [n](auto& s) -> auto& { return s.system.words[size_t(n - 1)]; }, nonzero_is_yes));
  };
  auto low_byte = [&](int n, std::string key, std::string about) {
    f.push_back(byte_flag("system." + key, kSys, fmt::format("word {}, offset {}, low byte: {}", n, 2 * n, about),
                          [n](auto& s) -> auto& { return s.system.words[size_t(n - 1)]; }));
  };
  auto ranged = [&](int n, std::string key, std::string about, int64_t lo, int64_t hi, bool hex = false) {
    f.push_back(number("system." + key, kSys, fmt::format("word {}, offset {}: {}", n, 2 * n, about), lo, hi,
                       [n](auto& s) -> auto& { return s.system.words[size_t(n - 1)]; }, hex));
  };
  unused(1);
  low_byte(2, "recorder_a", "XBT recorder fitted (recorder code 3)");
  low_byte(3, "recorder_b", "second XBT recorder kind (code 5 when recorder_a is false)");
  unused(4);
  unused(5);
  ranged(6, "message_delay_ms", "milliseconds automatic-mode messages stay on the screen", 0, 32767);
  ranged(7, "board_base", "I/O base address of the multi-port serial board", 0, 0xFFFF, true);
  bool_word(8, "printer_present", "a printer is attached (listings offer it)", true);
  bool_word(9, "goes_enabled", "the GOES transmitter is software enabled", false);
  low_byte(10, "gps_enabled", "set the clock from the GPS receiver before a transmitter session");
  low_byte(11, "report_mode", "an automatic report run is under way (morb clears it)");
  for (int n = 12; n <= 18; ++n) unused(n);
  ranged(19, "blank_after_s", "seconds without a key before the screen blanks, 0 = never", 0, 32767);
  for (int n = 20; n <= 22; ++n) unused(n);
  ranged(23, "sent_mark_code", "two-digit code that marks a data record as sent", 0, 99);
  ranged(24, "display_type",
         "display adapter: 0 monochrome (blanked by its signal), 1-3 no blanking, above 3 blanked by an "
         "empty page; 0 and 3 never get colours",
         0, 32767);
  for (int n = 25; n <= 34; ++n) unused(n);
  bool_word(35, "colour_enabled", "colour screen wanted", true);
}

// The BATHY slot is slot 0, the MET slot slot 1.
void add_goes_slot(std::vector<Field>& f, int i) {
  const std::string p = i == 0 ? "goes.bathy." : "goes.met.";
  const std::string label = i == 0 ? "BATHY" : "MET";
  const int16_t usable = i == 0 ? kBathyUsableSize : kMetUsableSize;
  f.push_back(text(p + "id", kGoes, label + " platform identifier: 8 hexadecimal digits", kGoesIdLength,
                   [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().id : s.goes.met().id; }, hex_id_rule));
  Field channel = number(p + "channel", kGoes, label + " GOES channel 1 to 266", 1, 266,
                         [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().channel : s.goes.met().channel; },
                         false, channel_rule);
  channel.advisory = true;  // the set-up dialogue accepts such a channel once confirmed
  f.push_back(channel);
  f.push_back(number(p + "preamble", kGoes, label + " preamble/postamble selector, one digit", 0, 9,
                     [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().preamble : s.goes.met().preamble; }));
  f.push_back(clock_time(p + "interval", kGoes, label + " repetition interval HH:MM:SS, 00:00:00 = not transmitting",
                         [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().interval : s.goes.met().interval; },
                         true));
  f.push_back(clock_time(p + "time", kGoes, label + " first transmission time HH:MM:SS",
                         [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().time : s.goes.met().time; }, false));
  f.push_back(flag(p + "enabled", kGoes, label + " transmission enabled",
                   [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy().enabled : s.goes.met().enabled; }, false));
  Field space = number(p + "buffer_space", kGoes,
                       fmt::format("{} bytes left in the buffer at the last status read, valid 0 to {}", label, usable),
                       0, usable,
                       [i](auto& s) -> auto& { return i == 0 ? s.goes.bathy_buffer_space : s.goes.met_buffer_space; });
  space.advisory = true;  // morb asks for the transmitter's initialisation
  f.push_back(space);
  f.push_back(number(p + "physical_buffer_size", kGoes, label + " bytes of the transmitter's buffer as last adopted", 0,
                     32767, [i](auto& s) -> auto& {
                       return i == 0 ? s.goes.bathy_physical_buffer_size : s.goes.met_physical_buffer_size;
                     }));
}

void add_goes(std::vector<Field>& f) {
  f.push_back(choice("goes.model", kGoes, "offset 104: transmitter model", {{"synergetics", kModelSynergetics}, {"sutron", kModelSutron}},
                     [](auto& s) -> auto& { return s.goes.model; }));
  f.push_back(text("goes.name", kGoes, "transmitter name shown to the operator, 20 characters", kGoesNameLength,
                   [](auto& s) -> auto& { return s.goes.name; }, printable_rule));
  f.push_back(choice("goes.transmitter_state", kGoes,
                     "enabled or not_enabled (written by the status read); none: no transmitter in use",
                     {{"enabled", kTransmitterEnabled}, {"not_enabled", kTransmitterNotEnabled}, {"none", kNoTransmitter}},
                     [](auto& s) -> auto& { return s.goes.transmitter_state; }));
  f.push_back(number("goes.port", kGoes, "serial port 0 (I/O 0x3F8) or 1 (0x2F8 or a board channel)", 0, 1,
                     [](auto& s) -> auto& { return s.goes.port; }));
  f.push_back(number("goes.board_channel", kGoes, "with port 1: channel of the multi-port board, 0 = none", 0, 32,
                     [](auto& s) -> auto& { return s.goes.board_channel; }));
  f.push_back(number("goes.line_rate", kGoes, "bit/s", 110, 19200, [](auto& s) -> auto& { return s.goes.line_rate; },
                     false, rate_rule));
  f.push_back(choice("goes.parity", kGoes, "parity", kParities, [](auto& s) -> auto& { return s.goes.parity; }));
  f.push_back(number("goes.stop_bits", kGoes, "stop bits", 1, 2, [](auto& s) -> auto& { return s.goes.stop_bits; }));
  f.push_back(number("goes.data_bits", kGoes, "data bits", 5, 8, [](auto& s) -> auto& { return s.goes.data_bits; }));
  add_goes_slot(f, 0);
  add_goes_slot(f, 1);
  auto status = [&](std::string key, std::string about, int64_t lo, int64_t hi, auto get) {
    f.push_back(number("goes.status." + key, kGoes, "last status read: " + about, lo, hi, get));
  };
  status("date", "transmitter date YYMMDD, -1 = not given", -1, 991231,
         [](auto& s) -> auto& { return s.goes.transmitter_date; });
  status("time", "transmitter time HHMMSS, -1 = not given", -1, 235959,
         [](auto& s) -> auto& { return s.goes.transmitter_time; });
  status("battery", "battery voltage in tenths of a volt", -32768, 32767,
         [](auto& s) -> auto& { return s.goes.battery; });
  status("temperature", "transmitter temperature", -32768, 32767,
         [](auto& s) -> auto& { return s.goes.temperature; });
  status("forward_power", "forward power", -32768, 32767, [](auto& s) -> auto& { return s.goes.forward_power; });
  status("reflected_power", "reflected power", -32768, 32767,
         [](auto& s) -> auto& { return s.goes.reflected_power; });
  status("last_error_code", "last error code of the transmitter", -32768, 32767,
         [](auto& s) -> auto& { return s.goes.last_error_code; });
}

// Kinds 2 to 4 and 6 to 8 read a serial line; the line fields matter only then.
bool reads_serial_line(int kind) { return kind >= 2 && kind <= 8 && kind != 5; }

void add_gps(std::vector<Field>& f) {
  f.push_back(number("gps.kind", kGps,
                     "receiver kind: 0 and 5 none, 1 bus card, 2 and 7 NMEA, 3 4 6 8 query protocols", 0, 8,
                     [](auto& s) -> auto& { return s.gps.gps_kind; }));
  f.push_back(text("gps.name", kGps,
                   "receiver name, 20 characters; NMEA: \"RMC\" at 10-12 reads RMC, \"ZDA\" at 16-18 ZDA too (kind 7)",
                   kGpsNameLength, [](auto& s) -> auto& { return s.gps.gps_name; }));
  auto line = [&](Field field) {
    // A receiver that reads no serial line has no use for its line settings.
    auto problem = field.problem;
    field.problem = [problem](const Station& s) {
      return reads_serial_line(s.gps.gps_kind) ? problem(s) : std::string();
    };
    f.push_back(std::move(field));
  };
  line(number("gps.port", kGps, "serial port 0 or 1", 0, 1, [](auto& s) -> auto& { return s.gps.gps_port; }));
  line(number("gps.board_channel", kGps, "with port 1: channel of the multi-port board, 0 = none", 0, 32,
              [](auto& s) -> auto& { return s.gps.gps_board_channel; }));
  line(number("gps.line_rate", kGps, "bit/s", 110, 19200, [](auto& s) -> auto& { return s.gps.gps_rate; }, false,
              rate_rule));
  line(choice("gps.parity", kGps, "parity", kParities, [](auto& s) -> auto& { return s.gps.gps_parity; }));
  line(number("gps.stop_bits", kGps, "stop bits", 1, 2, [](auto& s) -> auto& { return s.gps.gps_stop_bits; }));
  line(number("gps.data_bits", kGps, "data bits", 5, 8, [](auto& s) -> auto& { return s.gps.gps_data_bits; }));
  f.push_back(number("gps.card_base", kGps, "I/O base of the receiver card (kind 1)", 0, 0xFFFF,
                     [](auto& s) -> auto& { return s.gps.gps_card_base; }, true));
  f.push_back(text("gps.reserved", kGps, "4 bytes, not used by morb, kept", 4,
                   [](auto& s) -> auto& { return s.gps.reserved; }));
}

// What selector 0 does with the message type: "" when it sends a report.
std::string message_type_problem(const Station& s) {
  const int32_t type = s.bufrs.message_type();
  const std::optional<int16_t> kind = message_type_kind(type);
  if (kind && *kind >= 1 && *kind <= 3) return "";
  const std::string what = type == MISSING_INT ? std::string("missing")
                                               : fmt::format("{} is not a message type GOES carries", type);
  return fmt::format("{} (met, bathy or tesac): morb 0 {}", what,
                     kind ? "composes no report" : "refuses to send (\"Message type can not be sent via GOES\")");
}

// A BATHY report sends the call sign of bufrs.cfg, so does a TESAC message that
// names none.
std::string call_sign_problem(const Station& s) {
  const std::string sign = profile_call_sign(s.bufrs.call_sign());
  switch (call_sign_check(sign)) {
    case CallSignFault::Missing: return "empty: BATHY reports (morb 2) are refused for want of a call sign";
    case CallSignFault::NotLettersAndDigits:
      return fmt::format("\"{}\" is not letters and digits: BATHY reports (morb 2) are refused", sign);
    case CallSignFault::None: break;
  }
  return "";
}

void add_bufrs(std::vector<Field>& f) {
  Field type = report_value("bufrs.message_type", kMessageTypeValue,
                            "value 47: the report selector 0 sends (met = SHIP, bathy, tesac)",
                            {{"met", kMessageTypeMet}, {"bathy", kMessageTypeBathy}, {"tesac", kMessageTypeTesac}});
  type.problem = message_type_problem;
  type.advisory = true;  // morb 1 to 3 name the report themselves
  f.push_back(type);
  f.push_back(report_value("bufrs.requested_drop", kRequestedDropValue,
                           "value 364: number of the XBT drop a BATHY report sends", {}));
  Field sign = report_text("bufrs.call_sign", kCallSignText, "text 0: the ship's call sign, 30 characters");
  sign.problem = call_sign_problem;
  sign.advisory = true;  // SHIP and TESAC reports carry their own
  f.push_back(sign);
}

void add_files(std::vector<Field>& f) {
  auto dir = [&](std::string key, std::string about, auto get, TextRule rule = {}) {
    f.push_back(text("xbtmet." + key, kXbt, about, kDirectoryTextLength, get, rule));
  };
  dir("data_dir", "line 1: DOS directory of PROBE.DIR, the drops, MET.DAT and TESAC.DAT, ends with \\",
      [](auto& s) -> auto& { return s.xbtmet.data_dir; }, data_dir_rule);
  dir("ascii_dir", "line 2: DOS directory of ASCII.MOR, blank = root of the installation drive",
      [](auto& s) -> auto& { return s.xbtmet.ascii_dir; });
  dir("third_dir", "line 3: not used by morb, kept", [](auto& s) -> auto& { return s.xbtmet.third_dir; });
  f.push_back(text("xbtmet.text_e", kXbt, "line 4 columns 1-14: not used by morb", 14,
                   [](auto& s) -> auto& { return s.xbtmet.text_e; }));
  f.push_back(number("xbtmet.value_a", kXbt, "line 4 columns 15-18: not used by morb", -999, 9999,
                     [](auto& s) -> auto& { return s.xbtmet.value_a; }));
  f.push_back(number("xbtmet.value_b", kXbt, "line 4 columns 19-22: not used by morb", -999, 9999,
                     [](auto& s) -> auto& { return s.xbtmet.value_b; }));
  f.push_back(number("xbtmet.value_c", kXbt, "line 4 columns 23-28: not used by morb", -99999, 999999,
                     [](auto& s) -> auto& { return s.xbtmet.value_c; }));
  f.push_back(number("xbtmet.value_d", kXbt, "line 4 columns 29-31: not used by morb", -99, 999,
                     [](auto& s) -> auto& { return s.xbtmet.value_d; }));
  f.push_back(text("xbtmet.text_f", kXbt, "line 4 columns 32-37: not used by morb", 6,
                   [](auto& s) -> auto& { return s.xbtmet.text_f; }));
  Field drive{"install.drive", kInstall, "first character: letter of the drive the suite is installed on", {}, {}, {}};
  drive.show = [](const Station& s) { return toml_quoted(s.install.substr(0, 1)); };
  drive.set = [](Station& s, std::string_view typed) -> std::string {
    std::string t;
    unquote(typed, t);
    if (std::string why = drive_rule(t); !why.empty()) return why;
    if (s.install.empty()) s.install = "\r\n";
    s.install[0] = t[0];
    return "";
  };
  drive.problem = [](const Station& s) {
    std::string t = s.install.substr(0, 1);
    return drive_rule(t);
  };
  drive.advisory = true;  // read only when no transmitter is in use
  f.push_back(drive);
}

// Where each field of CFGOES.CFG and CFGPS.CFG lies, for show's comments (the
// codecs in goes/ and gps/ hold the layout itself).
const std::vector<std::pair<std::string_view, int>> kOffsets = {
    {"goes.port", 0}, {"goes.board_channel", 2}, {"goes.line_rate", 4}, {"goes.parity", 6},
    {"goes.stop_bits", 8}, {"goes.data_bits", 10}, {"goes.transmitter_state", 12}, {"goes.name", 14},
    {"goes.bathy.id", 34}, {"goes.bathy.channel", 42}, {"goes.bathy.buffer_space", 44},
    {"goes.bathy.interval", 46}, {"goes.bathy.time", 50}, {"goes.met.id", 54}, {"goes.met.channel", 62},
    {"goes.met.buffer_space", 64}, {"goes.met.interval", 66}, {"goes.met.time", 70}, {"goes.status.date", 74},
    {"goes.status.time", 78}, {"goes.status.battery", 82}, {"goes.status.temperature", 84},
    {"goes.status.forward_power", 86}, {"goes.status.reflected_power", 88}, {"goes.status.last_error_code", 90},
    {"goes.met.physical_buffer_size", 92}, {"goes.bathy.physical_buffer_size", 94}, {"goes.bathy.preamble", 96},
    {"goes.bathy.enabled", 98}, {"goes.met.preamble", 100}, {"goes.met.enabled", 102},
    {"gps.kind", 0}, {"gps.port", 2}, {"gps.board_channel", 4}, {"gps.line_rate", 6}, {"gps.parity", 8},
    {"gps.stop_bits", 10}, {"gps.data_bits", 12}, {"gps.card_base", 14}, {"gps.name", 16}, {"gps.reserved", 36},
};

std::vector<Field> make_fields() {
  std::vector<Field> f;
  add_system(f);
  add_goes(f);
  add_gps(f);
  add_bufrs(f);
  add_files(f);
  for (Field& field : f)
    for (const auto& [key, offset] : kOffsets)
      if (field.key == key) field.about = fmt::format("offset {}: {}", offset, field.about);
  return f;
}

}  // namespace

const std::vector<Field>& all_fields() {
  static const std::vector<Field> fields = make_fields();
  return fields;
}

}  // namespace morb::config
