#include "goes/status_listing.hpp"

#include <fmt/format.h>

#include <string>

#include "console/listing.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/goes_error_text.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/transmitter.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

// A right-aligned number of width columns (asterisks when it does not fit);
// digits > 1 gives leading zeros.
std::string num(int32_t value, int width, int digits = 1) { return format_int_field(value, width, digits); }

// A text written list-directed: the run-time puts one blank before it.
void list_directed(Morb& m, std::string_view text) { m.console.listing.write_line(" " + std::string(text)); }

// Text at the screen cursor in the warning colours (inverse of the prompts).
void warn_on_screen(Morb& m, std::string_view text) {
  m.pf.screen.write(text, m.console.colours.highlight, m.console.colours.fg);
}

std::string slot_row(std::string_view label, std::string_view id, int16_t channel, int16_t preamble,
                     int32_t interval, int32_t time, int16_t space, int16_t enabled) {
  std::string row = fmt::format(" {:<5}   {:<8.8}      {}       {}         {}   {}    {}    {}", label,
                                id, num(channel, 3, 3), num(preamble, 1), format_hms(interval),
                                format_hms(time), num(space, 3, 3), num(enabled, 1));
  if (enabled == 0) row += "(off)";
  if (enabled == 1) row += "(on) ";
  return row;
}

void write_slot_table(Morb& m) {
  const GoesConfig& g = m.goes;
  m.console.listing.write_line("");
  m.console.listing.write_line(std::string(13, ' ') + "ID" + std::string(6, ' ') +
                       "Channel  Preamble/    Transmit   Transmit   Buffer" + " Enabled");
  m.console.listing.write_line(std::string(30, ' ') + "Postamble    Interval     Time     Space");
  m.console.listing.write_line(slot_row("BATHY", g.bathy_id, g.bathy_channel, g.bathy_preamble, g.bathy_interval,
                                g.bathy_time, g.bathy_buffer_space, g.bathy_enabled));
  m.console.listing.write_line(slot_row("MET", g.met_id, g.met_channel, g.met_preamble, g.met_interval, g.met_time,
                                g.met_buffer_space, g.met_enabled));
}

void write_transmitter_table(Morb& m) {
  const GoesConfig& g = m.goes;
  m.console.listing.write_line("");
  m.console.listing.write_line(std::string(5, ' ') + "GOES" + std::string(6, ' ') +
                       "GOES    BATTERY   TRANSMITTER POWER  " + "  TRANSMITTER     LAST");
  m.console.listing.write_line(std::string(5, ' ') + "TIME" + std::string(6, ' ') +
                       "DATE    VOLTAGE   FORWARD   REFLECTED" + "  TEMPERATURE  ERROR CODE");
  m.console.listing.write_line(fmt::format("   {}  {}{}       {}       {}          {}          {}",
                                   format_hms(g.transmitter_time), format_ymd(g.transmitter_date),
                                   format_real_field(float(g.battery) * 0.1f, 7, 1), num(g.forward_power, 3),
                                   num(g.reflected_power, 3), num(g.temperature, 2),
                                   num(g.last_error_code, 2)));
  if (g.last_error_code != 0) {
    LineBuffer text;
    goes_error_text(m, g.last_error_code, text);
    m.console.listing.write_line("");
    m.console.listing.write_line(" Last error code " + num(g.last_error_code, 2) + "=" + std::string(text.trimmed()));
    m.console.listing.write_line("");
  }
}

// The three trace lines of the buffer check: label, then two numbers from column 40.
void trace_sizes(Morb& m, std::string_view label, int32_t met, int32_t bathy) {
  m.console.trace.write_line(fmt::format(" {:<38}{}{}", label, num(met, 7), num(bathy, 7)));
}

}  // namespace

void goes_status_listing(Morb& m, int16_t destination, int16_t& status, int16_t pause) {
  int16_t dest = listing::kScreen;
  // A printer that is not ready has had its notice; nothing is listed and no page
  // feed goes to it.
  if (open_listing(m.console, destination, dest) != listing::kOpen) return;

  GoesConfig& g = m.goes;
  char mode = ' ';
  int16_t read_status = 0;
  int16_t clock_difference = 0;
  status = goes_status::kFailed;

  if (m.system.goes_enabled() != 1) {
    list_directed(m, "GOES not software enabled.");
  } else {
    Transmitter& transmitter = transmitter_of(m);
    if (!transmitter.check_ready(m, mode, status)) {
      close_listing(m.console, dest, pause);
      return;
    }
    if (status == goes_status::kNeedsInitialise) list_directed(m, " Transmitter not enabled.");
    if (status != goes_status::kOk || !transmitter.mode_ready(mode)) {
      m.console.listing.write_line("");
      m.console.listing.write_line("");
      m.console.listing.write_line(fmt::format(" Transmitter in mode={} status flag={}", mode, num(status, 2)));
      m.console.listing.write_line("");
      warn_on_screen(m, " You should re-initialize GOES immediately");
      status = goes_status::kNeedsInitialise;
      close_listing(m.console, dest, pause);
      return;
    }
    goes_query_status(m, read_status, clock_difference);
    g.adopt_buffer_sizes = 0;
    list_directed(m, std::string(27, ' ') + "GOES SYSTEM STATUS");
    list_directed(m, "");
    list_directed(m, read_status == 0 ? "GOES enabled and running." : "GOES enabled but not running.");
  }

  // Whenever no status was read, the values shown are the stored ones.
  if (read_status != 0 || m.system.goes_enabled() != 1) {
    list_directed(m, " Data taken from system parameter file.");
    clock_difference = 0;
  }
  write_slot_table(m);
  write_transmitter_table(m);

  if (!buffer_spaces_valid(g)) {
    m.pf.screen.new_line();
    warn_on_screen(m, "Incorrect buffer length.  Initialize GOES transmitter.");
    status = goes_status::kNeedsInitialise;
    trace_sizes(m, "Physical buffer size, met & bathy", g.met_physical_buffer_size,
                g.bathy_physical_buffer_size);
    trace_sizes(m, "Max usable", g.met_usable_size, g.bathy_usable_size);
    trace_sizes(m, "Amount usable remaining", g.met_buffer_space, g.bathy_buffer_space);
  }
  close_listing(m.console, dest, pause);
}

}  // namespace morb
