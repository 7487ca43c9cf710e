#pragma once
// The owner of every program-wide record, passed by reference to each routine.
// Nothing here is global: every test builds its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devices/clock.hpp"
#include "devices/com_driver.hpp"
#include "devices/operator_io.hpp"
#include "devices/dos_paths.hpp"
#include "devices/gpsd_client.hpp"
#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "devices/printer.hpp"
#include "devices/screen_buffer.hpp"
#include "devices/settings.hpp"
#include "devices/shell.hpp"
#include "devices/signals.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "console/console.hpp"
#include "console/file_access.hpp"
#include "base/system_config.hpp"
#include "base/clock_convert.hpp"
#include "gps/gps_config.hpp"
#include "gps/gps_link.hpp"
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

// A report's load under way, from its intent line (written before the first
// byte goes out) until its record is stamped: a termination waits meanwhile, and
// the outcome line waits for the stamp, so that a load the log calls ended has
// its record stamped too (end_load).
struct LoadUnderWay {
  TerminationHold hold;
  std::string outcome_line;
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
  ProfileMessage profile;  // coded groups of the BATHY or TESAC report
  std::unique_ptr<DropMarks> drop_marks;  // the drop's sent marks, held from before its load until stamped
  std::optional<LoadUnderWay> load;
  // --resend: a record whose earlier load may have gone out (an intent without
  // an outcome in the log) is sent again, not asked about or refused; without
  // an operator it also answers yes to sending a record marked as sent again.
  bool resend_possibly_sent = false;
  // What became of this run's report, for its exit status: a load confirmed, a
  // load the transmitter did not take (or that could not be made).
  bool report_loaded = false;
  bool load_failed = false;

  // Transmitter.
  GoesConfig goes;
  GpsClockLink* gps_clock = nullptr;  // the GPS reading, once it is plugged in
  std::optional<int32_t> transmitter_clock_seen;  // PC minus transmitter clock at the last status read
  GpsSessionLink* gps_session = nullptr;  // a test's stand-in for the session's GPS reading

  // GPS and clock.
  GpsConfig gps;
  ClockRecord clock_record;
  PositionWork position;  // position work fields, shared by the reports and the GPS reading
  GpsState gps_state;  // fix, satellites, last receiver time, echo row, ... between readings
  // How long a reading reads and how far it may step the clock.
  GpsReadingLimits gps_limits{.earliest_utc_s = settings.gps.earliest_utc_s.value_or(kGpsBuildUtcS)};
  IoPorts io{pf.clock, settings};  // the GPS receiver card on the bus (kind 1)
  // The gpsd that owns the receiver ([gps] source = "gpsd"), else none.
  std::unique_ptr<GpsdSource> gpsd =
      settings.gps.kind == GpsSourceSettings::Kind::Gpsd ? make_gpsd_client(settings.gps.host, settings.gps.port)
                                                         : nullptr;

  // Serial ports.
  ComDriver com{pf.clock, settings};
  SerialLine serial{com, pf.clock, pf.keyboard};
};

}  // namespace morb
