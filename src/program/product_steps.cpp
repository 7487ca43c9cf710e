#include <fmt/format.h>

#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/status_listing.hpp"
#include "program/transmitter_link_of.hpp"
#include "program/transmitter_session.hpp"
#include "gps/gps_config.hpp"
#include "program/report_steps.hpp"

namespace morb {

namespace {

class ProductSteps : public DriverSteps {
 public:
  void read_goes_config(Morb& m, int16_t& status) override { status = value_of(morb::read_goes_config(m.files, m.goes)); }
  void read_gps_config(Morb& m, int16_t& status) override {
    Status s = Status::kOk;
    morb::read_gps_config(m.files, m.gps, s);
    status = value_of(s);
  }
  void init_report_values(Morb& m) override { morb::init_report_values(m); }
  void read_bufrs_config(Morb& m) override { morb::read_bufrs_config(m); }
  void read_xbtmet_config(Morb& m, int16_t& status) override { status = value_of(morb::read_xbtmet_config(m)); }
  int32_t message_type(Morb& m) override { return m.report.message_type(); }
  int32_t requested_drop(Morb& m) override { return m.report.requested_drop(); }
  void ship_report(Morb& m, int16_t& status) override { status = value_of(send_met_report(m)); }
  void find_drop(Morb& m, int16_t& status) override { status = value_of(morb::find_drop(m)); }
  int32_t drop_point_count(Morb& m) override { return m.drop.point_count; }
  int32_t drop_sent_mark(Morb& m) override { return m.drop.sent_mark; }
  void prepare_bathy(Morb& m) override { build_bathy_groups(m); }
  void bathy_report(Morb& m, int16_t& status) override { status = value_of(send_bathy_report(m)); }
  void mark_drop_sent(Morb& m) override { morb::mark_drop_sent(m); }
  void validate_tesac(Morb& m, std::string_view name, int16_t& status) override {
    status = value_of(read_coded_message(m, name));
  }
  void tesac_report(Morb& m, int16_t& status) override { status = value_of(load_tesac_message(m)); }
  void transmitter_session(Morb& m, int16_t& status) override {
    status = value_of(morb::transmitter_session(m, status_of(status)));
  }
  void status_listing(Morb& m, int16_t destination, int16_t& status, int16_t pause) override {
    TransmitterLink link = transmitter_link(m);
    status = value_of(goes_status_listing(link, destination, status_of(status), pause));
  }
  void write_goes_config(Morb& m, int16_t& status) override { status = value_of(morb::write_goes_config(m.files, m.goes)); }
};

}  // namespace

DriverSteps& product_steps() {
  static ProductSteps steps;
  return steps;
}

}  // namespace morb
