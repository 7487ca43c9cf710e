#include "program/report_steps.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/clock_convert.hpp"
#include "base/transmission_log.hpp"
#include "console/console_line.hpp"
#include "console/file_access.hpp"
#include "console/prompts.hpp"
#include "goes/goes_config.hpp"
#include "goes/message_loader.hpp"
#include "program/driver_flow.hpp"
#include "program/morb.hpp"
#include "program/transmitter_link_of.hpp"
#include "reports/bathy_report.hpp"
#include "reports/report_decoder.hpp"
#include "reports/ship_report.hpp"
#include "reports/tesac_report.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

namespace {

DropPlace drop_place(const Morb& m) {
  return DropPlace{m.xbtmet.data_dir, m.system.recorder_flag_a(), m.system.recorder_flag_b()};
}

// A profile report goes out only with a call sign the shore can read.
Status load_profile_report(Morb& m, const Report& report, std::string_view record, bool stamped) {
  const std::string fault = call_sign_fault(profile_call_sign(m.report.call_sign()));
  if (!fault.empty()) {
    show_message(m.console, fault, 1, 1);
    return status_of(kStatusFailed);
  }
  return load_report(m, report, record, stamped);
}

// What a MET report is made from: the MET.DAT record of that observation time
// and call sign.
std::string met_record_name(const MetRecord& record) {
  const auto& t = record.date_time;
  std::string call = record.call_sign;
  call.erase(call.find_last_not_of(' ') + 1);
  return fmt::format("MET.DAT:{:02}{:02}{:02}{:02}{:02}:{}", t[0], t[1], t[2], t[3], t[4], call);
}

// A coded message has no record of its own: its text names it (FNV-1a).
std::string coded_message_name(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return fmt::format("TESAC.DAT:{:016x}", h);
}

// Both sent marks of the requested drop held; false when they can not be, said
// on the screen when another program holds one of the files.
bool hold_drop_marks(Morb& m) {
  auto marks = std::make_unique<DropMarks>();
  if (!ok(marks->hold(m.files, drop_place(m), m.report.requested_drop()))) {
    if (!marks->busy().empty())
      show_file_message(m.files, " " + marks->busy() + " is held by another program.  Nothing sent.", marks->busy(),
                        1, 1);
    return false;
  }
  m.drop_marks = std::move(marks);
  return true;
}

}  // namespace

namespace {

std::string log_path(const Morb& m) { return m.pf.paths.resolve(kTransmissionLogName); }

int append_to_log(Morb& m, std::string_view line) {
  return append_transmission_log(m.pf.paths.files(), log_path(m), line);
}

// A line the log can not take is said as any station file's failed write: the
// error dialog, which ends a run without an operator.
void warn_unlogged(Morb& m, int error) {
  if (error != 0) check_write(m.files, kTransmissionLogName, int16_t(error));
}

std::string log_line(Morb& m, const LoadAttempt& attempt, std::string_view result) {
  return transmission_log_line(m.pf.clock.utc_us() / 1000000, attempt, result);
}

// The line of the screen that ends the run also stays below it.
void say_and_keep(Morb& m, const std::string& line) {
  console_line(m.console, line);
  m.console.trace.write_line(line);
  m.console.keep_after_screen("morb:" + line);
}

// An intent without an outcome: an earlier run began this load and ended before
// it knew whether the transmitter took it. A report run (nobody to ask) sends
// nothing, unless told to send again; the operator at a session decides, and
// the log keeps that decision as the intent's outcome. Ok to go ahead,
// kStatusUnresolved, or kStatusFailed when the operator declined.
Status settle_earlier_attempt(Morb& m, const LoadAttempt& attempt) {
  const std::optional<std::string> when =
      unresolved_intent(m.pf.paths.files(), log_path(m), attempt.kind, attempt.record);
  if (!when) return Status::kOk;
  const std::string begun = " A load of " + attempt.kind + " record " + attempt.record + " begun " + *when +
                            " UTC has no outcome: it may have gone out.";
  if (m.resend_possibly_sent) {
    say_and_keep(m, begun + "  Sent again (--resend).");
    return Status::kOk;
  }
  if (m.system.report_mode()) {
    console_line(m.console, " Possibly already sent " + *when + ".  Nothing sent.");
    m.console.trace.write_line(begun);
    m.console.keep_after_screen("morb:" + begun + "  Nothing sent; morb --resend sends it again.");
    return status_of(kStatusUnresolved);
  }
  console_line(m.console, " Possibly already sent: a load begun " + *when + " never ended.");
  if (ask_yes_no(m.console, "Records possibly already sent.  Do you want to send it again")) return Status::kOk;
  warn_unlogged(m, append_to_log(m, log_line(m, attempt, "not sent again: taken as sent by the operator")));
  return status_of(kStatusFailed);
}

// Lines of a report's undecoded groups kept below the screen; the log keeps all.
constexpr size_t kKeptFaultLines = 4;

// A report that a centre ashore would not read whole: each group that does not
// decode is said on the screen for the message delay, below the screen and in
// the log. The report still goes as written: the observer's groups are theirs,
// and the decoder may not know every valid form. Nothing, and no wait, when
// every group decodes.
void warn_of_undecoded_groups(Morb& m, const LoadAttempt& attempt) {
  const DecodedReport decoded = decode_report(attempt.text);
  std::vector<const DecodedGroup*> faults;
  for (const DecodedGroup& g : decoded.groups)
    if (!g.decodes()) faults.push_back(&g);
  if (faults.empty()) return;
  const std::string head = fmt::format(" The {} report does not decode ashore in {} group{}; it is loaded as written.",
                                       attempt.kind, faults.size(), faults.size() == 1 ? "" : "s");
  console_wrapped(m.console, head);
  m.console.keep_after_screen("morb:" + head);
  const int64_t now = m.pf.clock.utc_us() / 1000000;
  std::string log_lines;
  for (size_t i = 0; i < faults.size(); ++i) {
    const std::string line = fault_line(*faults[i]);
    console_wrapped(m.console, line);
    if (i < kKeptFaultLines) m.console.keep_after_screen("morb:" + line);
    const std::string fault = faults[i]->meaning + ": " + faults[i]->fault;
    log_lines += decode_warning_line(now, attempt.kind, attempt.record, faults[i]->group, fault);
  }
  if (faults.size() > kKeptFaultLines)
    m.console.keep_after_screen(fmt::format("morb: and {} more, each in {} (morb-config log)",
                                            faults.size() - kKeptFaultLines, kTransmissionLogName));
  // All of them in one append: one open and one flush to disk, not one a group.
  warn_unlogged(m, append_to_log(m, log_lines));
  delay_ms(m.pf.clock, m.system.message_delay_ms());
}

}  // namespace

Status load_report(Morb& m, const Report& report, std::string_view record, bool stamped) {
  const LoadAttempt attempt{report.label, report.slot == kMetSlot ? "MET" : "BATHY",
                            message_length(m.goes.model, report.items), report.text(), true, record_name(record)};
  if (!record.empty() && !stamped) {
    if (const Status settled = settle_earlier_attempt(m, attempt); !ok(settled)) return settled;
  }
  warn_of_undecoded_groups(m, attempt);
  TransmitterLink link = transmitter_link(m);
  int intent_error = 0;
  const LoadResult result = load_message(link, report.label, report.slot, report.items, [&]() -> std::string {
    // On the disk before the first byte goes out: whatever ends this run, the
    // next one knows this load was begun.
    intent_error = append_to_log(m, log_line(m, attempt, kIntentResult));
    if (intent_error != 0)
      return " " + std::string(kTransmissionLogName) + " can not be written (" + std::strerror(intent_error) +
             ").  Nothing loaded.";
    m.load.emplace();
    return {};
  });
  if (intent_error != 0) {
    // Nothing went out and nothing of this load is in the log: a station file
    // not written, which ends a run without an operator as a station error.
    m.load_failed = true;
    warn_unlogged(m, intent_error);
    return result.status;
  }
  // Every load attempt goes to the station's transmission log, sent or not.
  std::string why = result.error_text.empty() ? m.com.com_error(m.goes.port) : result.error_text;
  why.erase(0, why.find_first_not_of(' '));
  const std::string outcome = log_line(m, attempt, load_result_text(value_of(result.status), why));
  if (m.load)
    m.load->outcome_line = outcome;
  else
    warn_unlogged(m, append_to_log(m, outcome));
  (ok(result.status) ? m.report_loaded : m.load_failed) = true;
  return result.status;
}

void end_load(Morb& m) {
  if (!m.load) return;
  const int error = append_to_log(m, m.load->outcome_line);
  m.load.reset();
  warn_unlogged(m, error);
  check_termination();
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
  if (met.record.sent() &&
      !ask_yes_no(m.console, "Records marked as already sent.  Do you want to send it again", m.resend_possibly_sent))
    return Status::kOk;
  if (const Status loaded = load_report(m, met_report(met.record), met_record_name(met.record), met.record.sent());
      !ok(loaded)) {
    end_load(m);
    return loaded;
  }
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(m.pf.clock, seconds, now);
  const std::array<int, 6> sent_time{now.year % 100, now.month + 1, now.day, now.hour, now.minute, now.second};
  stamp_met_sent(m.files, met, sent_time, m.system.sent_mark_code());
  end_load(m);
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
  return load_profile_report(m, bathy_report(m.profile, m.report.call_sign()), "drop:" + drop_file_name(m.drop),
                             m.drop.sent_mark != 0);
}

Status send_bathy_report(Morb& m) {
  m.drop_marks.reset();
  if (!hold_drop_marks(m)) return status_of(kStatusFailed);
  const Status status = load_bathy_message(m);
  if (!ok(status)) {
    m.drop_marks.reset();
    end_load(m);
  }
  return status;
}

void mark_drop_sent(Morb& m) {
  if (m.drop.updated == 0 && (m.drop_marks || hold_drop_marks(m)))
    m.drop_marks->stamp(m.files, drop_sent_mark(m.system.sent_mark_code(), m.goes.transmitter_state));
  m.drop_marks.reset();
  end_load(m);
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
  const Status status = load_profile_report(m, *report, coded_message_name(report->text()), false);
  end_load(m);
  return status;
}

}  // namespace morb
