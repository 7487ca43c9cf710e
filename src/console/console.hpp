#pragma once
// The operator's side of the program: screen, keyboard, speaker, printer, the
// two output channels (transmitter trace, status listing) and the screen state
// that every dialogue shares (colours, the running clock, the clock refusal
// said once). The program owns one; every dialogue takes it by reference.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pc_clock.hpp"
#include "base/system_config.hpp"
#include "console/output_channel.hpp"
#include "devices/clock.hpp"
#include "devices/console.hpp"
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
        pc_clock(clock_in, [this](std::string_view why) { show_clock_refusal(why); }) {}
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
  PcClock pc_clock;                  // setting the PC clock, refusals shown here

 private:
  void show_clock_refusal(std::string_view why) {
    if (clock_refusal_shown) return;
    clock_refusal_shown = true;
    screen.new_line();
    screen.write(" " + std::string(why), colours.fg, colours.bg);
    screen.new_line();
  }
};

}  // namespace morb
