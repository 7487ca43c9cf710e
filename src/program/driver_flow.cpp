#include "program/driver_flow.hpp"

#include <fmt/format.h>

#include "program/driver_steps.hpp"
#include "devices/exit_status.hpp"
#include "console/file_access.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "program/startup.hpp"
#include "reports/message_config.hpp"

namespace morb {

namespace {

constexpr std::string_view kTesacName = "SDATA\\TESAC.DAT";

bool report_mode_for(char c) { return c >= '0' && c <= '3'; }

// The exit status: a report run succeeds only with its report loaded and
// confirmed, the listing only with the status read; the session ends well.
int run_outcome(const Morb& m, char selector, bool unresolved) {
  if (unresolved) return exit_status::kUnresolved;
  if (report_mode_for(selector)) {
    if (m.report_loaded) return exit_status::kDone;
    return m.load_failed ? exit_status::kTransmitterFailed : exit_status::kNothingToSend;
  }
  if (selector == '4') return m.goes.status_read ? exit_status::kDone : exit_status::kTransmitterFailed;
  return exit_status::kDone;
}

}  // namespace

int run_driver(Morb& m, DriverSteps& steps, std::string_view command_tail) {
  startup(m, command_tail);
  const char c = m.work_selector[0];
  m.system.set_report_mode(report_mode_for(c));
  m.goes.adopt_buffer_sizes = 0;

  int16_t status = 0;
  status = value_of(steps.read_goes_config(m));
  if (status != 0) config_missing_stop(m.files, "CFGOES.CFG");
  status = 0;
  status = value_of(steps.read_gps_config(m));
  if (status != 0) config_missing_stop(m.files, "CFGPS.CFG");

  enum class Next { Compose, Session, Listing, Finish };
  Next next = !m.system.report_mode() ? (c == '4' ? Next::Listing : Next::Session) : Next::Compose;
  int16_t pause = 0;
  bool unresolved = false;

  for (;;) {
    if (next == Next::Compose) {
      steps.init_report_values(m);
      steps.read_bufrs_config(m);
      status = 0;
      status = value_of(steps.read_xbtmet_config(m));
      if (status != 0) config_missing_stop(m.files, "xbtmet.cfg");

      int16_t kind = 0;
      if (c == '0') {
        const std::optional<int16_t> chosen = message_type_kind(steps.message_type(m));
        if (!chosen) {
          show_message(m.console, "Message type can not be sent via GOES.  Aborting send", 2, 1);
          next = Next::Finish;
          continue;
        }
        kind = *chosen;
      } else {
        kind = int16_t(c - '0');
      }

      bool evaluate = true;  // EVALUATE (1 asks for initialisation) or straight to EVALUATE-ABORT
      if (kind == report_kind::kMet) {
        status = value_of(steps.ship_report(m));
      } else if (kind == report_kind::kBathy) {
        status = value_of(steps.find_drop(m));
        if (status != 0) {
          m.pf.screen.new_line();
          m.pf.screen.write(fmt::format(" Drop number {}", steps.requested_drop(m)), m.console.colours.fg,
                            m.console.colours.bg);
          show_message(m.console, "Unable to find the requested drop. Aborting send", 2, 1);
          next = Next::Finish;
          continue;
        }
        if (steps.drop_point_count(m) == 0) {
          show_message(m.console, "No profile data.  Aborting send.", 1, 1);
          next = Next::Finish;
          continue;
        }
        steps.prepare_bathy(m);
        if (steps.drop_sent_mark(m) != 0 &&
            !ask_yes_no(m.console, "Records marked as already sent.  Do you want to send it again",
                        m.resend_possibly_sent)) {
          next = Next::Finish;
          continue;
        }
        status = value_of(steps.bathy_report(m));
        if (status == 0) steps.mark_drop_sent(m);
        evaluate = status == kStatusInitNeeded;
      } else if (kind == report_kind::kTesac) {
        status = value_of(steps.validate_tesac(m, kTesacName));
        if (status != 0) {
          show_file_message(m.files, "TESAC.DAT message incorrect.  Aborting send.", kTesacName, 1, 1);
          next = Next::Finish;
          continue;
        }
        if (steps.message_type(m) != 0) status = value_of(steps.tesac_report(m));
      } else {
        evaluate = false;
      }

      if (status == kStatusUnresolved) {
        unresolved = true;
        next = Next::Finish;
      } else if (evaluate && status == kStatusInitNeeded) {
        show_banner(m.console);
        next = ask_yes_no(m.console, "Initialization of GOES is indicated.  Do you want to do it now")
                   ? Next::Session
                   : Next::Finish;
      } else {
        next = status == kStatusNoRoom ? Next::Finish : Next::Listing;
      }
      continue;
    }

    if (next == Next::Session) {
      status = value_of(steps.transmitter_session(m, status_of(status)));
      if (status == kStatusFailed)
        next = Next::Finish;
      else
        next = m.system.report_mode() ? Next::Compose : Next::Listing;
      continue;
    }

    if (next == Next::Listing) {
      show_banner(m.console);
      if (!m.system.report_mode()) pause = 1;
      status = value_of(steps.status_listing(m, 0, status_of(status), pause));
      if (m.system.report_mode()) delay_ms(m.pf.clock, m.system.message_delay_ms());
      steps.write_goes_config(m);
    }

    // FINISH
    m.system.set_report_mode(false);
    write_system_config(m);
    return run_outcome(m, c, unresolved);
  }
}

}  // namespace morb
