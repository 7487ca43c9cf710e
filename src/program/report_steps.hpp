#pragma once
// The report steps of the driver: each reads its report inputs into the
// program's records, has the report made as a value, loads it into the
// transmitter and stamps its record as sent once the load went through.
#include <cstdint>
#include <string_view>

#include "devices/status.hpp"
#include "reports/report.hpp"

namespace morb {

struct Morb;

// Loads a report: the readiness and room check, the start of the message, the
// items (the last one ends the message) and the transmitter port closed
// whatever happened. A nonzero loader status ends the loading where it arose.
// 0 when the transmitter took the report, else the loader's status.
// record names what the report was made from. Unless it is stamped as sent
// (the operator already chose to send it again), a load of it that an earlier
// run began and never ended is settled first: kStatusUnresolved in a report run
// (nothing sent), the operator's choice in a session (kStatusFailed for no),
// sent again with m.resend_possibly_sent. Once the transmitter is ready, the
// intent line goes to the log and the load stays under way (m.load) until
// end_load; a load refused before that is logged at once.
Status load_report(Morb& m, const Report& report, std::string_view record, bool stamped);

// After the record of a load is stamped (or the load failed): its outcome line
// to the log, and a termination that waited for it ends the program now.
// Nothing when no load is under way.
void end_load(Morb& m);

// Configuration of a report run: values reset, bufrs.cfg over them, xbtmet.cfg
// and the installation drive.
void init_report_values(Morb& m);
void read_bufrs_config(Morb& m);
Status read_xbtmet_config(Morb& m);

// The MET run: the last MET.DAT record, asked about when it was sent before,
// loaded and stamped. 0 after a load or when the operator declined;
// otherwise the status of the file step or of the loader (1 the transmitter needs
// initialising, -2 no room in the MET buffer); -1 when MET.DAT holds no
// observation to send.
Status send_met_report(Morb& m);

// BATHY: the requested drop into m.drop and m.report (status 0 when found and
// read, -1 otherwise), coded into m.profile (and the position work fields),
// loaded, and stamped as sent.
Status find_drop(Morb& m);
void build_bathy_groups(Morb& m);
Status load_bathy_message(Morb& m);
// The BATHY report of the drop with both its sent marks held from before the
// load: when either file is held by another program the run says which and
// sends nothing (status -1). After a load that went through the marks stay
// held for mark_drop_sent; otherwise they are let go.
Status send_bathy_report(Morb& m);
// Stamps the held sent marks (holding them first when nothing holds them).
void mark_drop_sent(Morb& m);

// TESAC: the coded-message file read, shown and decoded into m.report and
// m.profile (status 0, or -1 when it is not a message this program takes), and
// its report loaded (status -1 with a line to the operator for a message this
// program does not compose).
Status read_coded_message(Morb& m, std::string_view name);
Status load_tesac_message(Morb& m);

}  // namespace morb
