#include "program/program.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/curses_terminal.hpp"
#include "devices/file_system.hpp"
#include "devices/journal_terminal.hpp"
#include "devices/signals.hpp"
#include "devices/station_lock.hpp"
#include "devices/terminal_text.hpp"
#include "devices/terminal_watch.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "program/startup.hpp"
#include "program/morb.hpp"
#include "devices/program_exit.hpp"
#include "devices/exit_status.hpp"
#include "program/gps_of_morb.hpp"

namespace morb {

namespace {

constexpr int kUsageError = exit_status::kUsageError;
constexpr int kStationBusy = exit_status::kStationBusy;
constexpr const char* kSettingsName = "morb.toml";
constexpr const char* kVirtualClockFile = "morb-clock.state";

void print_usage(std::FILE* out) {
  std::fputs(
      "Usage: morb [OPTION]... [SELECTOR [TRACE]]\n"
      "Load one observation into the GOES transmitter, show its status, or set it up.\n"
      "Run it in the station directory that holds CFSYS.CFG, CFGOES.CFG and CFGPS.CFG.\n"
      "\n"
      "SELECTOR (first character of the arguments):\n"
      "  0          automatic report of the kind given by the message configuration\n"
      "  1, 2, 3    automatic SHIP (MET.DAT), BATHY (XBT drop) or TESAC report\n"
      "  4          transmitter status listing only\n"
      "  other/none interactive transmitter session\n"
      "  F...       as above, tolerating a missing CFSYS.CFG\n"
      "TRACE (characters 3 to 5): CON sends the transmitter trace to the screen,\n"
      "  PRN to the printer; anything else discards it. Example: morb 2 PRN\n"
      "\n"
      "Options:\n"
      "  --settings FILE  read the settings from FILE instead of ./morb.toml\n"
      "  --station DIR    run in the station directory DIR\n"
      "  --resend         send a record again whose earlier load may have gone out\n"
      "                   (the run that began it ended before its outcome); without\n"
      "                   a terminal, also one marked as already sent\n"
      "  --no-terminal    run a report (SELECTOR 0 to 4) without a terminal, as when\n"
      "                   standard input or output is not one: the screen's lines go\n"
      "                   to standard output with a UTC time stamp, no key is waited\n"
      "                   for and no question sends or destroys anything unasked\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Exit status: 0 when the report was loaded and confirmed (0-3), the status read (4)\n"
      "or the session ended; 1 station or configuration error; 2 usage or settings error;\n"
      "3 another run holds the station; 4 nothing to send (already sent, no data, a message\n"
      "type not for GOES); 5 the transmitter failed (no device, no answer, the load refused\n"
      "or not confirmed); 6 an earlier load of the record may have gone out;\n"
      "128 + N after signal N (129 also when the terminal is gone).\n",
      out);
}

struct Options {
  std::string settings;
  std::string station;
  std::string tail;
  bool help = false;
  bool version = false;
  bool resend = false;
  bool no_terminal = false;
};

bool parse_options(int argc, char** argv, Options& o, std::string& error) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!options_done && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        options_done = true;
      } else if (a == "--help" || a == "-h") {
        o.help = true;
      } else if (a == "--version") {
        o.version = true;
      } else if (a == "--resend") {
        o.resend = true;
      } else if (a == "--no-terminal") {
        o.no_terminal = true;
      } else if (a == "--settings" || a == "--station") {
        if (i + 1 >= argc) {
          error = "option " + a + " needs a value";
          return false;
        }
        (a == "--settings" ? o.settings : o.station) = argv[++i];
      } else if (a.rfind("--settings=", 0) == 0) {
        o.settings = a.substr(11);
      } else if (a.rfind("--station=", 0) == 0) {
        o.station = a.substr(10);
      } else {
        error = "unknown option " + a;
        return false;
      }
      continue;
    }
    if (!o.tail.empty()) o.tail += ' ';
    o.tail += a;
  }
  return true;
}

// The run's status, 128 + the signal when a termination was asked for, said on
// standard error (and that a terminal gone was taken as a hang-up).
int ended(int status, bool terminal_gone) {
  const int sig = termination_signal();
  if (sig == 0) return status;
  if (terminal_gone)
    std::fprintf(stderr, "morb: the terminal is gone: ended as on a hang-up\n");
  std::fprintf(stderr, "morb: ended by signal %d (SIG%s)\n", sig, sigabbrev_np(sig));
  return exit_status::kSignalBase + sig;
}

// The selectors of a report run, the ones that go on without a terminal.
bool report_selector(char c) { return c >= '0' && c <= '4'; }

}  // namespace

int run_program(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parse_options(argc, argv, o, error)) {
    std::fprintf(stderr, "morb: %s\nTry 'morb --help' for more information.\n", error.c_str());
    return kUsageError;
  }
  if (o.help) {
    print_usage(stdout);
    return 0;
  }
  if (o.version) {
    std::printf("morb %s\n", MORB_VERSION);
    return 0;
  }
  // A settings file named on the command line is where the user stood, not in
  // the station directory.
  if (!o.settings.empty()) o.settings = std::filesystem::absolute(o.settings).string();
  if (!o.station.empty() && chdir(o.station.c_str()) != 0) {
    std::fprintf(stderr, "morb: can not enter the station directory %s\n", o.station.c_str());
    return kUsageError;
  }
  const std::string station = std::filesystem::current_path().string();

  Settings settings;
  std::string settings_path = o.settings;
  if (FileInfo info; settings_path.empty() && posix_file_system().stat(kSettingsName, info) == 0)
    settings_path = kSettingsName;
  if (!settings_path.empty()) {
    auto loaded = load_settings(settings_path, error);
    if (!loaded) {
      // The line may quote the file's own keys: only printable text reaches the terminal.
      std::fprintf(stderr, "morb: %s\n", shown_text(error).c_str());
      return kUsageError;
    }
    settings = std::move(*loaded);
  }

  // A report run goes on without a terminal (a service, cron, a pipe); the
  // session is the operator's and needs one.
  const bool unattended = o.no_terminal || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  if (unattended && !report_selector(get_command_tail(o.tail)[0])) {
    std::fprintf(stderr, "morb: standard input and output must be a terminal (80 x 25 or larger)\n"
                         "morb: only a report run (SELECTOR 0 to 4) goes on without one\n");
    return kUsageError;
  }
  install_signal_guards();
  // A journal that goes away must not end a load half way: its lines are lost, the run goes on.
  if (unattended) signal(SIGPIPE, SIG_IGN);
  // A terminal gone while the run waits anywhere ends it as a hang-up does; with
  // no terminal by design there is none to go.
  std::optional<TerminalWatch> terminal_watch;
  if (!unattended) terminal_watch.emplace(std::vector<int>{STDIN_FILENO, STDOUT_FILENO});
  const auto watch_fired = [&] { return terminal_watch && terminal_watch->fired(); };
  std::unique_ptr<Clock> clock;
  if (settings.clock_mode == Settings::ClockMode::Virtual) {
    auto virtual_clock = std::make_unique<VirtualClock>(station + "/" + kVirtualClockFile);
    // A run on a clock of no real date would stamp and send that date.
    if (!virtual_clock->load_error().empty()) {
      std::fprintf(stderr, "morb: %s\n", shown_text(virtual_clock->load_error()).c_str());
      return exit_status::kStationError;
    }
    clock = std::move(virtual_clock);
  } else
    clock = std::make_unique<SystemClock>();

  // Every run has the station to itself: a report run while it reads, loads and
  // stamps, the listing while it reads the transmitter and writes CFGOES.CFG, the
  // session while it sets the transmitter up.
  std::optional<StationLock> station_lock;
  bool busy = false;
  try {
    bool said = false;
    station_lock = StationLock::take(
        station + "/" + kStationLockName, *clock, settings.station_lock_wait_s * 1000,
        o.tail.empty() ? "morb" : "morb " + o.tail, error, busy, [&](const std::string& holder) {
          if (said) return;
          said = true;
          std::fprintf(stderr, "morb: the station is in use by %s\nmorb: waiting up to %d s for it\n",
                       holder.empty() ? "another MORB" : shown_text(holder).c_str(),
                       settings.station_lock_wait_s);
        });
  } catch (const ProgramExit& e) {
    return ended(e.status, watch_fired());
  }
  if (!station_lock) {
    // Only another run is "busy"; a lock file that can not be opened or locked
    // at all is the station's own fault, and a retry would meet it again.
    std::fprintf(stderr, "morb: %s\n", error.c_str());
    return busy ? kStationBusy : exit_status::kStationError;
  }

  ScreenBuffer screen;
  std::unique_ptr<CursesTerminal> terminal;
  std::unique_ptr<JournalTerminal> journal;
  if (unattended)
    journal = std::make_unique<JournalTerminal>(stdout, *clock, screen);
  else
    terminal = std::make_unique<CursesTerminal>(screen);
  Display& display = terminal ? static_cast<Display&>(*terminal) : *journal;
  Keyboard& keyboard = terminal ? static_cast<Keyboard&>(*terminal) : *journal;
  Speaker& speaker = terminal ? static_cast<Speaker&>(*terminal) : *journal;
  std::unique_ptr<Printer> printer = make_printer(settings.printer);
  PosixShell shell(settings.shell, &display);
  DosPaths paths(station, settings.drives);
  Platform platform{*clock, screen, keyboard, speaker, *printer, shell, paths};
  clock->before_wait = [&] {
    check_termination();
    display.present(screen);
  };

  int status = 0;
  std::vector<std::string> after_screen;
  {
    Morb m(platform, std::move(settings));
    m.resend_possibly_sent = o.resend;
    m.console.unattended = unattended;
    QuietGpsClock gps_clock(m);
    m.gps_clock = &gps_clock;
    try {
      status = run_driver(m, product_steps(), o.tail);
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    printer->end_job();
    after_screen = m.console.after_screen;
  }
  if (terminal) {
    terminal->finish(screen);
    // What the run had to say of the clock stays below its last screen.
    for (const std::string& line : after_screen) std::printf("%s\n", shown_text(line).c_str());
  } else {
    // The last rows, written since the last wait, then the lines for after the screen.
    journal->present(screen);
    for (const std::string& line : after_screen) journal->line(line);
  }
  // After the screen, its text rules hold too: no raw byte of a file reaches the terminal.
  if (!clock->error_text().empty())
    std::fprintf(stderr, "morb: %s\n", shown_text(clock->error_text()).c_str());
  // A termination asked for during the last steps (after the last wait that
  // looks for it) still ends the program with its status.
  return ended(status, watch_fired() || (terminal && terminal->gone()));
}

}  // namespace morb
