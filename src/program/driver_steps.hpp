#pragma once
// The work the driver dispatches to, behind one interface: the product wires the
// real steps, tests put in their own. Each takes the driver's status by reference.
#include <cstdint>
#include <string_view>

namespace morb {

struct Morb;

class DriverSteps {
 public:
  virtual ~DriverSteps() = default;
  virtual void read_goes_config(Morb& m, int16_t& status) = 0;
  virtual void read_gps_config(Morb& m, int16_t& status) = 0;
  virtual void init_report_values(Morb& m) = 0;
  virtual void read_bufrs_config(Morb& m) = 0;
  virtual void read_xbtmet_config(Morb& m, int16_t& status) = 0;
  // message_type of ReportValues (value 47).
  virtual int32_t message_type(Morb& m) = 0;
  // The requested drop number (ReportValues value 364).
  virtual int32_t requested_drop(Morb& m) = 0;
  virtual void ship_report(Morb& m, int16_t& status) = 0;
  virtual void find_drop(Morb& m, int16_t& status) = 0;
  virtual int32_t drop_point_count(Morb& m) = 0;
  virtual int32_t drop_sent_mark(Morb& m) = 0;
  virtual void prepare_bathy(Morb& m) = 0;
  virtual void bathy_report(Morb& m, int16_t& status) = 0;
  virtual void mark_drop_sent(Morb& m) = 0;
  virtual void validate_tesac(Morb& m, std::string_view name, int16_t& status) = 0;
  virtual void tesac_report(Morb& m, int16_t& status) = 0;
  virtual void transmitter_session(Morb& m, int16_t& status) = 0;
  virtual void status_listing(Morb& m, int16_t destination, int16_t& status, int16_t pause) = 0;
  virtual void write_goes_config(Morb& m, int16_t& status) = 0;
};

// The steps of this build of the program.
DriverSteps& product_steps();

}  // namespace morb
