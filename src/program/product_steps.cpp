#include <fmt/format.h>

#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/status_listing.hpp"
#include "goes/transmitter_session.hpp"
#include "gps/gps_config.hpp"
#include "reports/ship_report.hpp"
#include "reports/bathy_report.hpp"
#include "reports/tesac_report.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

namespace {

// Runs one report's load and puts the attempt, if one was made, in the station's
// transmission log.
void logged_load(Morb& m, int16_t& status, void (*load)(Morb&, int16_t&)) {
  m.load_attempt.started = false;
  load(m, status);
  if (!m.load_attempt.started) return;
  const std::string line = transmission_log_line(m.pf.clock.utc_us() / 1000000, m.load_attempt,
                                                 load_result_text(status, m.com.com_error(m.goes.port)));
  append_transmission_log(m.pf.paths.resolve(kTransmissionLogName), line);
  m.load_attempt.started = false;
}

class ProductSteps : public DriverSteps {
 public:
  void read_goes_config(Morb& m, int16_t& status) override { morb::read_goes_config(m, status); }
  void read_gps_config(Morb& m, int16_t& status) override { morb::read_gps_config(m, status); }
  void init_report_values(Morb& m) override { morb::init_report_values(m); }
  void read_bufrs_config(Morb& m) override { morb::read_bufrs_config(m); }
  void read_xbtmet_config(Morb& m, int16_t& status) override { morb::read_xbtmet_config(m, status); }
  int32_t message_type(Morb& m) override { return m.report.message_type(); }
  int32_t requested_drop(Morb& m) override { return m.report.requested_drop(); }
  void ship_report(Morb& m, int16_t& status) override { logged_load(m, status, send_met_report); }
  void find_drop(Morb& m, int16_t& status) override { morb::find_drop(m, status); }
  int32_t drop_point_count(Morb& m) override { return m.drop.point_count; }
  int32_t drop_sent_mark(Morb& m) override { return m.drop.sent_mark; }
  void prepare_bathy(Morb& m) override { build_bathy_groups(m); }
  void bathy_report(Morb& m, int16_t& status) override { logged_load(m, status, load_bathy_message); }
  void mark_drop_sent(Morb& m) override { morb::mark_drop_sent(m); }
  void validate_tesac(Morb& m, std::string_view name, int16_t& status) override {
    read_coded_message(m, name, status);
  }
  void tesac_report(Morb& m, int16_t& status) override { logged_load(m, status, load_tesac_message); }
  void transmitter_session(Morb& m, int16_t& status) override {
    morb::transmitter_session(m, status);
  }
  void status_listing(Morb& m, int16_t destination, int16_t& status, int16_t pause) override {
    goes_status_listing(m, destination, status, pause);
  }
  void write_goes_config(Morb& m, int16_t& status) override { morb::write_goes_config(m, status); }
};

}  // namespace

DriverSteps& product_steps() {
  static ProductSteps steps;
  return steps;
}

}  // namespace morb
