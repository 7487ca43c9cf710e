#include <fmt/format.h>

#include "driver/driver_flow.hpp"
#include "driver/driver_steps.hpp"
#include "driver/morb.hpp"
#include "driver/prompts.hpp"
#include "goes/status_listing.hpp"

namespace morb {

namespace {

// A step of the flow that this build does not have yet: one clear line, and the
// flow goes on as after a failure of that step.
void not_in_build(Morb& m, std::string_view what, int16_t& status, int16_t failure) {
  show_message(m, fmt::format("{} is not in this build.", what), 1, 0);
  status = failure;
}

class ProductSteps : public DriverSteps {
 public:
  void read_goes_config(Morb& m, int16_t& status) override { morb::read_goes_config(m, status); }
  void read_gps_config(Morb& m, int16_t& status) override { morb::read_gps_config(m, status); }
  void init_report_values(Morb&) override {}
  void read_bufrs_config(Morb&) override {}
  void read_xbtmet_config(Morb& m, int16_t& status) override {
    not_in_build(m, "Reading xbtmet.cfg", status, 1);
  }
  int32_t message_type(Morb&) override { return 2147483647; }
  int32_t requested_drop(Morb&) override { return 0; }
  void ship_report(Morb& m, int16_t& status) override {
    not_in_build(m, "The SHIP report", status, kStatusFailed);
  }
  void find_drop(Morb& m, int16_t& status) override {
    not_in_build(m, "The XBT drop directory", status, kStatusFailed);
  }
  int32_t drop_point_count(Morb&) override { return 0; }
  int32_t drop_sent_mark(Morb&) override { return 0; }
  void prepare_bathy(Morb&) override {}
  void bathy_report(Morb& m, int16_t& status) override {
    not_in_build(m, "The BATHY report", status, kStatusFailed);
  }
  void mark_drop_sent(Morb&) override {}
  void validate_tesac(Morb& m, std::string_view, int16_t& status) override {
    not_in_build(m, "The TESAC message check", status, kStatusFailed);
  }
  void tesac_report(Morb& m, int16_t& status) override {
    not_in_build(m, "The TESAC report", status, kStatusFailed);
  }
  void transmitter_session(Morb& m, int16_t& status) override {
    not_in_build(m, "The transmitter session", status, kStatusFailed);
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
