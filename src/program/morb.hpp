#pragma once
// The owner of every program-wide record, passed by reference to each routine.
// Nothing here is global: every test builds its own.
#include <cstdint>
#include <string>

#include "devices/clock.hpp"
#include "devices/com_driver.hpp"
#include "devices/console.hpp"
#include "devices/dos_paths.hpp"
#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "devices/printer.hpp"
#include "devices/screen_buffer.hpp"
#include "devices/settings.hpp"
#include "devices/shell.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "console/console.hpp"
#include "console/file_access.hpp"
#include "base/system_config.hpp"
#include "base/message_text.hpp"
#include "base/transmission_log.hpp"
#include "base/clock_convert.hpp"
#include "gps/gps_config.hpp"
#include "gps/nmea.hpp"
#include "reports/ship_check.hpp"
#include "reports/profile_message.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

class GpsClockLink;
class GpsSessionLink;

// The PC and DOS services, each a real Linux implementation or a test double.
struct Platform {
  Clock& clock;
  ScreenBuffer& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  Printer& printer;
  Shell& shell;
  DosPaths& paths;
};

struct Morb {
  explicit Morb(Platform& platform, Settings settings_in = {});
  Morb(const Morb&) = delete;
  Morb& operator=(const Morb&) = delete;

  Platform& pf;
  Settings settings;

  // Start-up and system configuration.
  int16_t cfsys_leading_word = 0;  // word 0 of CFSYS.CFG, carried through unchanged
  SystemConfig system;
  std::string work_selector = std::string(40, ' ');
  Console console{pf.screen, pf.keyboard, pf.speaker, pf.clock, pf.printer, system, settings};
  FileAccess files;

  // Message configuration and report data.
  ReportValues report;
  XbtMetConfig xbtmet;
  char install_drive = 'C';
  DropInfo drop;
  ShipSlots ship_slots;  // the SHIP report's groups as the checker placed them
  ShipWork ship_work;
  ProfileMessage profile;  // coded groups of the BATHY or TESAC report

  // Transmitter.
  GoesConfig goes;
  MessageText message;
  LineBuffer line_buffer;
  LoadAttempt load_attempt;  // the report being loaded, for the transmission log
  GpsClockLink* gps_clock = nullptr;  // the GPS reading, once it is plugged in
  GpsSessionLink* gps_session = nullptr;  // a test's stand-in for the session's GPS reading

  // GPS and clock.
  GpsConfig gps;
  ClockRecord clock_record;
  PositionWork position;  // position work fields, shared by the reports and the GPS reading
  int16_t gps_fix = 0;  // above 0: a usable fix
  int16_t gps_satellites = 0;
  int32_t gps_last_time = 0;  // seconds of the last receiver time read and parsed
  GpsSentence gps_sentence{};
  int16_t gps_parse_result = 1;  // 0: the last sentence read in this attempt was parsed
  int16_t gps_echo_row = 2;      // screen row of the next echoed sentence, 2 to 6 and round
  float gps_dte_value = 0.0f;    // kind 3: the receiver's DTE setting, asked while 0
  bool gps_clock_set = false;    // the last GPS reading set the PC clock
  IoPorts io{pf.clock, settings};  // the GPS receiver card on the bus (kind 1)

  // Serial ports.
  ComDriver com{pf.clock, settings};
  SerialLine serial{com, pf.clock, pf.keyboard};
};

}  // namespace morb
