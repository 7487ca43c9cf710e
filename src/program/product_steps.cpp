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
  Status read_goes_config(Morb& m) override { return morb::read_goes_config(m.files, m.goes); }
  Status read_gps_config(Morb& m) override {
    Status s = Status::kOk;
    morb::read_gps_config(m.files, m.gps, s);
    return s;
  }
  void init_report_values(Morb& m) override { morb::init_report_values(m); }
  void read_bufrs_config(Morb& m) override { morb::read_bufrs_config(m); }
  Status read_xbtmet_config(Morb& m) override { return morb::read_xbtmet_config(m); }
  int32_t message_type(Morb& m) override { return m.report.message_type(); }
  int32_t requested_drop(Morb& m) override { return m.report.requested_drop(); }
  Status ship_report(Morb& m) override { return send_met_report(m); }
  Status find_drop(Morb& m) override { return morb::find_drop(m); }
  int32_t drop_point_count(Morb& m) override { return m.drop.point_count; }
  int32_t drop_sent_mark(Morb& m) override { return m.drop.sent_mark; }
  void prepare_bathy(Morb& m) override { build_bathy_groups(m); }
  Status bathy_report(Morb& m) override { return send_bathy_report(m); }
  void mark_drop_sent(Morb& m) override { morb::mark_drop_sent(m); }
  Status validate_tesac(Morb& m, std::string_view name) override { return read_coded_message(m, name); }
  Status tesac_report(Morb& m) override { return load_tesac_message(m); }
  Status transmitter_session(Morb& m, Status incoming) override { return morb::transmitter_session(m, incoming); }
  Status status_listing(Morb& m, int16_t destination, Status incoming, int16_t pause) override {
    TransmitterLink link = transmitter_link(m);
    return goes_status_listing(link, destination, incoming, pause);
  }
  Status write_goes_config(Morb& m) override { return morb::write_goes_config(m.files, m.goes); }
};

}  // namespace

DriverSteps& product_steps() {
  static ProductSteps steps;
  return steps;
}

}  // namespace morb
