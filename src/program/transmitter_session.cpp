#include "program/transmitter_session.hpp"

#include <string>

#include "program/goes_setup_dialog.hpp"
#include "program/morb.hpp"
#include "program/transmitter_link_of.hpp"
#include "console/prompts.hpp"
#include "console/clock_entry.hpp"
#include "program/gps_session_link.hpp"
#include "goes/status_listing.hpp"
#include "program/gps_of_morb.hpp"

namespace morb {

namespace {

constexpr int16_t kListingAsk = -1;
constexpr int16_t kListingPause = 1;

// The GPS reading itself, behind the seam a test fills with its own.
class GpsReadingLink : public GpsSessionLink {
 public:
  Status open(Morb& m, Status incoming) override { return gps_open(m, incoming); }
  Status set_clock(Morb& m, int16_t mode, Status incoming) override { return gps_set_clock(m, mode, incoming); }
  void close(Morb& m) override { gps_close(m); }
};

// True when the GPS receiver set the clock (its reading ended with status 0).
bool clock_from_gps(Morb& m, int16_t& status) {
  if (!m.system.gps_enabled()) return false;
  static GpsReadingLink reading;
  GpsSessionLink& gps = m.gps_session != nullptr ? *m.gps_session : reading;
  status = value_of(gps.set_clock(m, kGpsInteractive, gps.open(m, status_of(status))));
  gps.close(m);
  return status == 0;
}

// The operator types the GMT date and time. False when the date could not be set.
bool clock_by_hand(Morb& m, int16_t& status) {
  ScreenBuffer& screen = m.pf.screen;
  show_banner(m.console);
  m.console.clock_shown_second = -1;
  show_clock(m.console);
  screen.write("Enter date and time in GMT time.", m.console.colours.fg, m.console.colours.highlight);
  screen.new_line();
  screen.new_line();
  status = value_of(enter_pc_date(m.console));
  if (status != 0) {
    show_message(m.console, kCannotSetDateText, 1, 1);
    return false;
  }
  screen.new_line();
  status = value_of(enter_pc_time(m.console));
  return true;
}

}  // namespace

Status transmitter_session(Morb& m, Status incoming) {
  int16_t status = value_of(incoming);
  if (!clock_from_gps(m, status) && !clock_by_hand(m, status)) return status_of(status);
  show_banner(m.console);
  const std::string question =
      "Do you want to check " + std::string(trim_right(m.goes.name)) + " transmitter status";
  if (ask_yes_no(m.console, question)) {
    TransmitterLink link = transmitter_link(m);
    status = value_of(goes_status_listing(link, kListingAsk, status_of(status), kListingPause));
  }
  return goes_setup_dialog(m, status_of(status));
}

}  // namespace morb
