#pragma once
// The work the driver dispatches to, behind one interface: the product wires the
// real steps, tests put in their own. Each returns its status; the transmitter
// session and the status listing are given the driver's status, which they may
// keep.
#include <cstdint>
#include <string_view>

#include "devices/status.hpp"

namespace morb {

struct Morb;

class DriverSteps {
 public:
  virtual ~DriverSteps() = default;
  virtual Status read_goes_config(Morb& m) = 0;
  virtual Status read_gps_config(Morb& m) = 0;
  virtual void init_report_values(Morb& m) = 0;
  virtual void read_bufrs_config(Morb& m) = 0;
  virtual Status read_xbtmet_config(Morb& m) = 0;
  // message_type of ReportValues (value 47).
  virtual int32_t message_type(Morb& m) = 0;
  // The requested drop number (ReportValues value 364).
  virtual int32_t requested_drop(Morb& m) = 0;
  virtual Status ship_report(Morb& m) = 0;
  virtual Status find_drop(Morb& m) = 0;
  virtual int32_t drop_point_count(Morb& m) = 0;
  virtual int32_t drop_sent_mark(Morb& m) = 0;
  virtual void prepare_bathy(Morb& m) = 0;
  virtual Status bathy_report(Morb& m) = 0;
  virtual void mark_drop_sent(Morb& m) = 0;
  virtual Status validate_tesac(Morb& m, std::string_view name) = 0;
  virtual Status tesac_report(Morb& m) = 0;
  virtual Status transmitter_session(Morb& m, Status incoming) = 0;
  virtual Status status_listing(Morb& m, int16_t destination, Status incoming, int16_t pause) = 0;
  virtual Status write_goes_config(Morb& m) = 0;
};

// The steps of this build of the program.
DriverSteps& product_steps();

}  // namespace morb
