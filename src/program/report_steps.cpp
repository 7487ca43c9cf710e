#include "program/report_steps.hpp"

#include <algorithm>

#include "base/clock_convert.hpp"
#include "base/transmission_log.hpp"
#include "console/prompts.hpp"
#include "goes/goes_config.hpp"
#include "goes/message_loader.hpp"
#include "program/driver_flow.hpp"
#include "program/morb.hpp"
#include "program/transmitter_link_of.hpp"
#include "reports/bathy_report.hpp"
#include "reports/ship_report.hpp"
#include "reports/tesac_report.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

namespace {

DropPlace drop_place(const Morb& m) {
  return DropPlace{m.xbtmet.data_dir, m.system.recorder_flag_a(), m.system.recorder_flag_b()};
}

// A profile report goes out only with a call sign the shore can read.
Status load_profile_report(Morb& m, const Report& report) {
  const std::string fault = call_sign_fault(profile_call_sign(m.report.call_sign()));
  if (!fault.empty()) {
    show_message(m.console, fault, 1, 1);
    return status_of(kStatusFailed);
  }
  return load_report(m, report);
}

// Both sent marks of the requested drop held; false when they can not be, said
// on the screen when another program holds one of the files.
bool hold_drop_marks(Morb& m) {
  auto marks = std::make_unique<DropMarks>();
  if (!ok(marks->hold(m.files, drop_place(m), m.report.requested_drop()))) {
    if (!marks->busy().empty())
      show_message(m.console, " " + marks->busy() + " is held by another program.  Nothing sent.", 1, 1);
    return false;
  }
  m.drop_marks = std::move(marks);
  return true;
}

}  // namespace

namespace {

// Every load attempt goes to the station's transmission log, sent or not.
void log_load(Morb& m, const Report& report, const LoadResult& result) {
  const LoadAttempt attempt{report.label, report.slot == kMetSlot ? "MET" : "BATHY", report.length(), report.text(),
                            true};
  std::string why = result.error_text.empty() ? m.com.com_error(m.goes.port) : result.error_text;
  why.erase(0, why.find_first_not_of(' '));
  const std::string line =
      transmission_log_line(m.pf.clock.utc_us() / 1000000, attempt, load_result_text(value_of(result.status), why));
  append_transmission_log(m.pf.paths.resolve(kTransmissionLogName), line);
}

}  // namespace

Status load_report(Morb& m, const Report& report) {
  TransmitterLink link = transmitter_link(m);
  const LoadResult result = load_message(link, report.label, report.slot, report.items);
  log_load(m, report, result);
  return result.status;
}

void init_report_values(Morb& m) { m.report.reset(); }

void read_bufrs_config(Morb& m) { m.report = read_bufrs_config(m.pf.paths, m.report); }

Status read_xbtmet_config(Morb& m) {
  XbtMetRead read = read_xbtmet_config(m.files, m.xbtmet);
  m.xbtmet = read.config;
  // The installation drive is needed for the same paths. A missing install.cfg, or
  // one that does not begin with a letter, leaves the drive as it was (C: unless
  // set otherwise): any other byte would not name a drive.
  if (char drive = install_drive_letter(m.pf.paths, 0); drive >= 'A' && drive <= 'Z') m.install_drive = drive;
  return status_of(read.status);
}

Status send_met_report(Morb& m) {
  MetFile met;
  const Status read = read_met_file(m.files, met);
  if (value_of(read) == kNoMetData) {
    show_message(m.console, "No MET data.  Aborting send.", 1, 1);
    return status_of(kStatusFailed);
  }
  if (!ok(read)) return read;
  m.report.set_text(11, met.record.text11);
  if (met.record.sent() && !ask_yes_no(m.console, "Records marked as already sent.  Do you want to send it again"))
    return Status::kOk;
  if (const Status loaded = load_report(m, met_report(met.record)); !ok(loaded)) return loaded;
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(m.pf.clock, seconds, now);
  const std::array<int, 6> sent_time{now.year % 100, now.month + 1, now.day, now.hour, now.minute, now.second};
  stamp_met_sent(m.files, met, sent_time, m.system.sent_mark_code());
  return Status::kOk;
}

Status find_drop(Morb& m) {
  FoundDrop found = find_drop(m.files, drop_place(m), m.report);
  m.drop = std::move(found.drop);
  m.report = std::move(found.report);
  return found.status;
}

void build_bathy_groups(Morb& m) {
  m.profile = code_bathy(m.drop, m.report);
  m.position = drop_position(m.drop);
}

Status load_bathy_message(Morb& m) {
  return load_profile_report(m, bathy_report(m.profile, m.report.call_sign()));
}

Status send_bathy_report(Morb& m) {
  m.drop_marks.reset();
  if (!hold_drop_marks(m)) return status_of(kStatusFailed);
  const Status status = load_bathy_message(m);
  if (!ok(status)) m.drop_marks.reset();
  return status;
}

void mark_drop_sent(Morb& m) {
  if (m.drop.updated != 0 || (!m.drop_marks && !hold_drop_marks(m))) {
    m.drop_marks.reset();
    return;
  }
  m.drop_marks->stamp(m.files, drop_sent_mark(m.system.sent_mark_code(), m.goes.transmitter_state));
  m.drop_marks.reset();
}

Status read_coded_message(Morb& m, std::string_view name) {
  CodedMessage coded = read_coded_message(m.files, name, m.report);
  m.report = std::move(coded.report);
  m.profile = std::move(coded.profile);
  return coded.status;
}

Status load_tesac_message(Morb& m) {
  const std::optional<Report> report = coded_message_report(m.report, m.profile);
  if (!report) {
    show_message(m.console, "Message type can not be sent via GOES.  Aborting send", 2, 1);
    return status_of(kStatusFailed);
  }
  return load_profile_report(m, *report);
}

}  // namespace morb
