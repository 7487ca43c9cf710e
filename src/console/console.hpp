#pragma once
// The operator's side of the program: screen, keyboard, speaker, printer, the
// two output channels (transmitter trace, status listing) and the screen state
// that every dialogue shares (colours, the running clock, the clock refusal
// said once). The program owns one; every dialogue takes it by reference.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/pc_clock.hpp"
#include "base/system_config.hpp"
#include "console/output_channel.hpp"
#include "devices/clock.hpp"
#include "devices/operator_io.hpp"
#include "devices/printer.hpp"
#include "devices/screen_buffer.hpp"
#include "devices/settings.hpp"

namespace morb {

// Colours of every screen writer: normal text is fg on bg, prompts fg on highlight.
struct ScreenColours {
  int16_t fg = 7;
  int16_t bg = 0;
  int16_t highlight = 0;
};

struct Console {
  Console(ScreenBuffer& screen_in, Keyboard& keyboard_in, Speaker& speaker_in, Clock& clock_in,
          Printer& printer_in, const SystemConfig& system_in, const Settings& settings_in)
      : screen(screen_in), keyboard(keyboard_in), speaker(speaker_in), clock(clock_in),
        printer(printer_in), system(system_in), settings(settings_in),
        trace(screen_in, printer_in), listing(screen_in, printer_in),
        pc_clock(clock_in, [this](std::string_view why) { show_clock_refusal(why); },
                 settings_in.clock_mode == Settings::ClockMode::External
                     ? std::function<void(int64_t)>([this](int64_t d) { show_kept_clock(d); })
                     : nullptr) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  ScreenBuffer& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  Clock& clock;
  Printer& printer;
  const SystemConfig& system;  // screen blanking, display type, printer present
  const Settings& settings;    // banner texts

  ScreenColours colours;
  OutputChannel trace;    // transmitter trace on CON, PRN or NUL
  OutputChannel listing;  // status listing on the screen or the printer
  int64_t clock_shown_second = -1;   // the clock of get_key is redrawn when this changes
  bool clock_refusal_shown = false;  // the platform refused to set the clock, said once
  PcClock pc_clock;                  // setting the PC clock, refusals and kept clocks shown here
  // No operator (a run without a terminal): every question takes its unattended
  // answer at once, and the waits that only an operator could end are not waited.
  bool unattended = false;
  // Lines the run leaves after its screen has ended (why the clock was not set),
  // the newest kAfterScreenLines.
  std::vector<std::string> after_screen;
  static constexpr size_t kAfterScreenLines = 12;
  void keep_after_screen(std::string line) {
    if (after_screen.size() >= kAfterScreenLines) after_screen.erase(after_screen.begin());
    after_screen.push_back(std::move(line));
  }

 private:
  void show_clock_line(std::string_view text) {
    screen.new_line();
    screen.write(text, colours.fg, colours.bg);
    screen.new_line();
  }
  void show_clock_refusal(std::string_view why) {
    if (clock_refusal_shown) return;
    clock_refusal_shown = true;
    show_clock_line(" " + std::string(why));
  }
  // A clock kept by a time daemon: its difference on the screen, and a large one
  // also in the trace (once, where the trace is the screen).
  void show_kept_clock(int64_t source_minus_clock_us) {
    const std::string text = kept_clock_text(source_minus_clock_us);
    show_clock_line(text);
    if (std::llabs(source_minus_clock_us) > kKeptClockWarningUs && trace.device() != ChannelDevice::Screen)
      trace.write_line(text);
  }
};

}  // namespace morb
