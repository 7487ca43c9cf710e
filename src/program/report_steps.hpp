#pragma once
// The report steps of the driver: each reads its report inputs into the
// program's records, has the report made as a value, loads it into the
// transmitter and stamps its record as sent once the load went through.
#include <cstdint>
#include <string_view>

#include "reports/report.hpp"

namespace morb {

struct GoesConfig;
struct Morb;

// Characters a report asks for in its slot's buffer: its own length and the
// blank that joins it to data the buffer already holds, or the room its kind
// keeps when that is more.
int16_t room_needed(const Report& report, const GoesConfig& goes);

// Loads a report: the readiness and room check, the start of the message, the
// items (the last one ends the message) and the transmitter port closed
// whatever happened. A nonzero loader status ends the loading where it arose.
// status (out): 0 when the transmitter took the report, else the loader's status.
void load_report(Morb& m, const Report& report, int16_t& status);

// Configuration of a report run: values reset, bufrs.cfg over them, xbtmet.cfg
// and the installation drive.
void init_report_values(Morb& m);
void read_bufrs_config(Morb& m);
void read_xbtmet_config(Morb& m, int16_t& status);

// The MET run: the last MET.DAT record, asked about when it was sent before,
// loaded and stamped. status (out): 0 after a load or when the operator declined;
// otherwise the status of the file step or of the loader (1 the transmitter needs
// initialising, -2 no room in the MET buffer); -1 when MET.DAT holds no
// observation to send.
void send_met_report(Morb& m, int16_t& status);

// BATHY: the requested drop into m.drop and m.report (status 0 when found and
// read, -1 otherwise), coded into m.profile (and the position work fields),
// loaded, and stamped as sent.
void find_drop(Morb& m, int16_t& status);
void build_bathy_groups(Morb& m);
void load_bathy_message(Morb& m, int16_t& status);
// The BATHY report of the drop with both its sent marks held from before the
// load: when either file is held by another program the run says which and
// sends nothing (status -1). After a load that went through the marks stay
// held for mark_drop_sent; otherwise they are let go.
void send_bathy_report(Morb& m, int16_t& status);
// Stamps the held sent marks (holding them first when nothing holds them).
void mark_drop_sent(Morb& m);

// TESAC: the coded-message file read, shown and decoded into m.report and
// m.profile (status 0, or -1 when it is not a message this program takes), and
// its report loaded (status -1 with a line to the operator for a message this
// program does not compose).
void read_coded_message(Morb& m, std::string_view name, int16_t& status);
void load_tesac_message(Morb& m, int16_t& status);

}  // namespace morb
