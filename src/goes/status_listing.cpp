#include "goes/status_listing.hpp"

#include <fmt/format.h>

#include <string>

#include "console/listing.hpp"
#include "goes/transmitter_link.hpp"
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
void list_directed(TransmitterLink& link, std::string_view text) {
  link.console.listing.write_line(" " + std::string(text));
}

// Text at the screen cursor in the warning colours (inverse of the prompts).
void warn_on_screen(TransmitterLink& link, std::string_view text) {
  link.screen().write(text, link.console.colours.highlight, link.console.colours.fg);
}

std::string slot_row(std::string_view label, const MessageSlot& s, int16_t space) {
  std::string row = fmt::format(" {:<5}   {:<8.8}      {}       {}         {}   {}    {}    {}", label,
                                s.id, num(s.channel, 3, 3), num(s.preamble, 1), format_hms(s.interval),
                                format_hms(s.time), num(space, 3, 3), num(s.enabled, 1));
  if (s.enabled == 0) row += "(off)";
  if (s.enabled == 1) row += "(on) ";
  return row;
}

void write_slot_table(TransmitterLink& link) {
  const GoesConfig& g = link.goes;
  link.console.listing.write_line("");
  link.console.listing.write_line(std::string(13, ' ') + "ID" + std::string(6, ' ') +
                       "Channel  Preamble/    Transmit   Transmit   Buffer" + " Enabled");
  link.console.listing.write_line(std::string(30, ' ') + "Postamble    Interval     Time     Space");
  link.console.listing.write_line(slot_row("BATHY", g.bathy(), g.bathy_buffer_space));
  link.console.listing.write_line(slot_row("MET", g.met(), g.met_buffer_space));
}

void write_transmitter_table(TransmitterLink& link) {
  const GoesConfig& g = link.goes;
  link.console.listing.write_line("");
  link.console.listing.write_line(std::string(5, ' ') + "GOES" + std::string(6, ' ') +
                       "GOES    BATTERY   TRANSMITTER POWER  " + "  TRANSMITTER     LAST");
  link.console.listing.write_line(std::string(5, ' ') + "TIME" + std::string(6, ' ') +
                       "DATE    VOLTAGE   FORWARD   REFLECTED" + "  TEMPERATURE  ERROR CODE");
  link.console.listing.write_line(fmt::format("   {}  {}{}       {}       {}          {}          {}",
                                   format_hms(g.transmitter_time), format_ymd(g.transmitter_date),
                                   format_real_field(float(g.battery) * 0.1f, 7, 1), num(g.forward_power, 3),
                                   num(g.reflected_power, 3), num(g.temperature, 2),
                                   num(g.last_error_code, 2)));
  if (g.last_error_code != 0) {
    LineBuffer text;
    goes_error_text(link, g.last_error_code, text);
    link.console.listing.write_line("");
    link.console.listing.write_line(" Last error code " + num(g.last_error_code, 2) + "=" +
                                    std::string(text.trimmed()));
    link.console.listing.write_line("");
  }
}

// The three trace lines of the buffer check: label, then two numbers from column 40.
void trace_sizes(TransmitterLink& link, std::string_view label, int32_t met, int32_t bathy) {
  link.console.trace.write_line(fmt::format(" {:<38}{}{}", label, num(met, 7), num(bathy, 7)));
}

}  // namespace

Status goes_status_listing(TransmitterLink& link, int16_t destination, Status incoming, int16_t pause) {
  // A printer that is not ready has had its notice; nothing is listed and no page
  // feed goes to it.
  const OpenedListing opened = open_listing(link.console, destination);
  if (opened.result != listing::kOpen) return incoming;
  const int16_t dest = opened.destination;

  GoesConfig& g = link.goes;
  Status read_status = Status::kOk;
  int16_t clock_difference = 0;
  Status status = goes_status::kFailed;

  if (link.system.goes_enabled() != 1) {
    list_directed(link, "GOES not software enabled.");
  } else {
    Transmitter& transmitter = transmitter_of(link);
    const ReadyCheck check = transmitter.check_ready(link);
    status = check.status;
    if (check.aborted) {
      close_listing(link.console, dest, pause);
      return status;
    }
    if (status == goes_status::kNeedsInitialise) list_directed(link, " Transmitter not enabled.");
    if (status != goes_status::kOk || !transmitter.mode_ready(check.mode)) {
      link.console.listing.write_line("");
      link.console.listing.write_line("");
      link.console.listing.write_line(
          fmt::format(" Transmitter in mode={} status flag={}", check.mode, num(value_of(status), 2)));
      link.console.listing.write_line("");
      warn_on_screen(link, " You should re-initialize GOES immediately");
      close_listing(link.console, dest, pause);
      return goes_status::kNeedsInitialise;
    }
    read_status = goes_query_status(link, clock_difference);
    g.adopt_buffer_sizes = 0;
    list_directed(link, std::string(27, ' ') + "GOES SYSTEM STATUS");
    list_directed(link, "");
    list_directed(link, ok(read_status) ? "GOES enabled and running." : "GOES enabled but not running.");
  }

  // Whenever no status was read, the values shown are the stored ones.
  if (!ok(read_status) || link.system.goes_enabled() != 1) {
    list_directed(link, " Data taken from system parameter file.");
    clock_difference = 0;
  }
  write_slot_table(link);
  write_transmitter_table(link);

  if (!buffer_spaces_valid(g)) {
    link.screen().new_line();
    warn_on_screen(link, "Incorrect buffer length.  Initialize GOES transmitter.");
    status = goes_status::kNeedsInitialise;
    trace_sizes(link, "Physical buffer size, met & bathy", g.met_physical_buffer_size,
                g.bathy_physical_buffer_size);
    trace_sizes(link, "Max usable", g.met_usable_size, g.bathy_usable_size);
    trace_sizes(link, "Amount usable remaining", g.met_buffer_space, g.bathy_buffer_space);
  }
  close_listing(link.console, dest, pause);
  return status;
}

}  // namespace morb
