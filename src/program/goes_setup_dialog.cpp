#include "program/goes_setup_dialog.hpp"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "goes/goes_config.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/goes_initialise.hpp"
#include "program/transmitter_link_of.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int kQuestionRow = 14;
inline constexpr std::string_view kIntervalFieldsText = "Interval must be HH 0-23 and MM 0-59";
inline constexpr std::string_view kTimeFieldsText = "Time must be HH 0-23, MM and SS 0-59";

// How one message slot is shown and asked: its label, its buffer size and where
// its prompts stand.
struct SlotForm {
  std::string_view label;  // 5 characters, as in the table
  int16_t usable_size;
  int first_row;  // row of the ID prompt; the other fields follow row by row
  std::string_view id_prompt, channel_prompt, interval_prompt, time_prompt, enable_prompt;
};

// By slot index of GoesConfig::slots.
constexpr std::array<SlotForm, 2> kSlotForms = {{
    {"BATHY", kBathyUsableSize, 14, "Enter Bathy ID          (XXXXXXXX)>", "Enter Bathy channel 1-266    (NNN)>",
     "Enter Bathy interval       (HH:MM)>", "Enter Bathy time        (HH:MM:SS)>",
     "Enable Bathy tranmission(1=yes/0=no)>"},
    {"MET  ", kMetUsableSize, 19, "Enter Met ID            (XXXXXXXX)>", "Enter Met channel 1-266      (NNN)>",
     "Enter Met interval         (HH:MM)>", "Enter Met time          (HH:MM:SS)>",
     "Enable Met tranmission(1=yes/0=no)>"},
}};

void write_normal_at(Morb& m, int row, int col, std::string_view text) {
  m.pf.screen.write_at(row, col, text, m.console.colours.fg, m.console.colours.bg);
}

std::string channel_text(int32_t channel) { return fmt::format("{:03}", channel); }

std::string slot_line(const SlotForm& f, const MessageSlot& s) {
  std::string_view flag = s.enabled == 0 ? "(off)" : s.enabled == 1 ? "(on) " : "";
  return fmt::format("      {}   {}      {}       {}   {}{:>7}      {}{}", f.label, s.id,
                     channel_text(s.channel), format_hms(s.interval), format_hms(s.time),
                     f.usable_size, s.enabled, flag);
}

void show_table(Morb& m) {
  show_banner(m.console);
  GoesConfig& g = m.goes;
  const std::string lines[] = {
      std::string(32, ' ') + "GOES PARAMETERS",
      std::string(18, ' ') + "ID      Channel     Transmit   Transmit   Buffer Transmit",
      std::string(38, ' ') + "Interval     Time     Size   Enabled",
      slot_line(kSlotForms[kBathySlotIndex], g.bathy()),
      slot_line(kSlotForms[kMetSlotIndex], g.met()),
  };
  int row = 7;
  for (const std::string& line : lines) write_normal_at(m, row++, 1, line);
}

// Result of reading one typed field: stored, or to be asked again.
enum class Take { Stored, AskAgain };

// Asks one field until it is stored or left blank. False when the operator
// pressed ESC (or F10) in the field editor.
bool edit_field(Morb& m, int row, std::string_view prompt, const std::string& present, int width,
                int kind, int16_t& status, const std::function<Take(const std::string&)>& take) {
  for (;;) {
    field_prompt(m.console, row, present, prompt);
    std::string text(size_t(width), ' ');
    status = value_of(field_edit(m.console, row, int(prompt.size()) + 1, kind, text));
    if (status != 0) return false;
    if (is_blank(text) || take(text) == Take::Stored) return true;
  }
}

Take take_id(const std::string& text, std::string& id) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (upper.find_first_not_of("0123456789ABCDEF") != std::string::npos) return Take::AskAgain;
  id = upper;
  return Take::Stored;
}

Take take_channel(Morb& m, int row, const std::string& text, int16_t& channel) {
  int32_t value = 0;
  if (!read_int_field(text, value)) return Take::AskAgain;
  if (!valid_goes_channel(value) &&
      !ask_yes_no(m.console, "This is not a valid US or international channel.  Is it correct"))
    return Take::AskAgain;
  clear_box(m.console, row + 1, 1, row + 1, 80);
  channel = int16_t(value);
  return Take::Stored;
}

// A real time of day as HHMMSS: hours 0 to 23, minutes and seconds 0 to 59, with
// colons or blanks between (a "/" would make it a date). 24:00:00 only where the
// whole day is meant, read as 0. nullopt when the fields read but are no such time.
std::optional<int32_t> real_time(const ThreeFields& f, bool whole_day) {
  if (f.separator == '/' || f.a < 0 || f.b < 0 || f.b > 59 || f.c < 0 || f.c > 59) return std::nullopt;
  if (f.a == 24 && whole_day && f.b == 0 && f.c == 0) return 0;
  if (f.a > 23) return std::nullopt;
  return int32_t(f.a) * 10000 + int32_t(f.b) * 100 + f.c;
}

// A value that reads but is no real time: why, below the field, and asked again.
Take refuse_time(Morb& m, int row, std::string_view why) {
  show_message(m.console, why, 0, 0);
  clear_box(m.console, row + 1, 1, row + 1, 80);
  return Take::AskAgain;
}

Take take_interval(Morb& m, int row, const std::string& text, int32_t& interval,
                   int16_t& enabled) {
  ThreeFields fields;
  if (!read_three_fields(text + ":00", fields)) return Take::AskAgain;
  const std::optional<int32_t> real = real_time(fields, true);
  if (!real) return refuse_time(m, row, kIntervalFieldsText);
  const int32_t value = *real;
  if (value == 0) {
    interval = 0;
    enabled = 0;
    return Take::Stored;
  }
  const int32_t seconds = (value / 10000) * 3600 + (value / 100 % 100) * 60 + value % 100;
  // A negative count cannot split the day into parts, whatever the remainder says.
  if (seconds <= 0 || kSecondsPerDay % seconds != 0) {
    show_message(m.console, "Time interval must divide 24 hours into equal parts", 0, 0);
    clear_box(m.console, row + 1, 1, row + 1, 80);
    return Take::AskAgain;
  }
  interval = value;
  return Take::Stored;
}

Take take_time(Morb& m, int row, const std::string& text, int32_t& time) {
  ThreeFields fields;
  if (!read_three_fields(text, fields)) return Take::AskAgain;
  const std::optional<int32_t> real = real_time(fields, false);
  if (!real) return refuse_time(m, row, kTimeFieldsText);
  time = *real;
  return Take::Stored;
}

// One digit, 0 or 1. A lone sign would read as the number 0 and switch the slot
// off, so the character itself is judged.
Take take_enabled(const std::string& text, int16_t& enabled) {
  if (text != "0" && text != "1") return Take::AskAgain;
  enabled = int16_t(text[0] - '0');
  return Take::Stored;
}

// One slot's fields in order; false on ESC.
bool edit_slot(Morb& m, const SlotForm& f, MessageSlot& s, int16_t& status) {
  using namespace field_kind;
  const int r = f.first_row;
  return edit_field(m, r, f.id_prompt, s.id, int(kGoesIdLength), kText, status,
                    [&](const std::string& t) { return take_id(t, s.id); }) &&
         edit_field(m, r + 1, f.channel_prompt, channel_text(s.channel), 3, kDigits, status,
                    [&](const std::string& t) { return take_channel(m, r + 1, t, s.channel); }) &&
         edit_field(m, r + 2, f.interval_prompt, format_hms(s.interval), 5, kText, status,
                    [&](const std::string& t) {
                      return take_interval(m, r + 2, t, s.interval, s.enabled);
                    }) &&
         edit_field(m, r + 3, f.time_prompt, format_hms(s.time), 8, kText, status,
                    [&](const std::string& t) { return take_time(m, r + 3, t, s.time); }) &&
         (s.interval <= 0 ||
          edit_field(m, r + 4, f.enable_prompt, std::to_string(s.enabled), 1, kText, status,
                     [&](const std::string& t) { return take_enabled(t, s.enabled); }));
}

// The editor: both slots, then the save. False when left with ESC (nothing saved).
bool edit_parameters(Morb& m, int16_t& status) {
  write_normal_at(m, 12, 1, "Hit ENTER key to accept present value unchanged.");
  write_normal_at(m, 13, 60, "Present value");
  for (size_t i = 0; i < m.goes.slots.size(); ++i)
    if (!edit_slot(m, kSlotForms[i], m.goes.slots[i], status)) return false;
  show_message(m.console, "", 0, 0);
  status = value_of(write_goes_config(m.files, m.goes));
  show_banner(m.console);
  show_message(m.console, "If setting have been changed, update the *.cfg files on the install disk.", 1,
               1);
  return true;
}

enum class Answer { Yes, No, Edit };

Answer ask_question(Morb& m) {
  ScreenBuffer& screen = m.pf.screen;
  for (;;) {
    write_normal_at(m, kQuestionRow, 1, "Do you want to continue initialization");
    screen.write("(Y/N)>", m.console.colours.fg, m.console.colours.highlight);
    const Key k = get_key(m.console);
    if (k.code == kSetupAccessKey) return Answer::Edit;
    const int c = k.code >= 'a' && k.code <= 'z' ? k.code - 'a' + 'A' : k.code;
    // A function key whose scan code happens to be a letter's (Shift-F6 is 89,
    // "Y") answers nothing, as in every other yes/no question.
    const bool answer = !k.extended && (c == 'Y' || c == 'N');
    int row = 0, col = 0;
    screen.where(row, col);
    screen.write(std::string(1, char(c)), m.console.colours.fg, m.console.colours.highlight);
    if (answer) {
      const Key confirm = get_key(m.console);
      if (!confirm.extended && confirm.code == keys::kEnter) return c == 'Y' ? Answer::Yes : Answer::No;
    }
    screen.go_to(row, col);
    screen.write(" ", m.console.colours.fg, m.console.colours.highlight);
  }
}

}  // namespace

bool valid_goes_channel(int32_t channel) {
  return channel >= 1 && channel <= 266 && (channel <= 202 || channel % 2 == 0);
}

Status goes_setup_dialog(Morb& m, Status incoming) {
  int16_t status = value_of(incoming);  // what the last editing pass left
  for (;;) {
    show_table(m);
    switch (ask_question(m)) {
      case Answer::No:
        return kSetupDeclined;
      case Answer::Yes:
        m.goes.adopt_buffer_sizes = 1;
        if (m.system.goes_enabled() == 1) {
          TransmitterLink link = transmitter_link(m);
          return goes_initialise(link);
        }
        return status_of(status);
      case Answer::Edit:
        edit_parameters(m, status);
        break;
    }
  }
}

}  // namespace morb
