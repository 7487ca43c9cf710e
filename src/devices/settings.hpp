#pragma once
// morb.toml: what the PC hardware and DOS used to give implicitly.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morb {

struct PrinterSettings {
  enum class Kind { None, Device, Queue, File };
  Kind kind = Kind::None;
  std::string target;  // device node, CUPS queue name or file path
};

// Where the GPS reading takes time and position from: the receiver's own port or
// card (CFGPS.CFG), or a gpsd that owns the receiver.
struct GpsSourceSettings {
  enum class Kind { Port, Gpsd };
  Kind kind = Kind::Port;
  std::string host = "localhost";
  std::string port = "2947";  // service name or number, as libgps takes it
  // The earliest date a receiver may set the clock to (UTC seconds; unset: the
  // program's build date). Lowered only to replay old recorded logs.
  std::optional<int64_t> earliest_utc_s;
  // The receiver's output delay: how long after the second its first sentence
  // begins (ms), added to the time read.
  int32_t offset_ms = 0;
};

struct Settings {
  // Made out of line: inlined at -O2, g++ 12 warns that the strings of every
  // temporary Settings may be destroyed uninitialized (on its exception paths).
  Settings();

  // I/O base address of a serial port (or the GPS card) -> device node.
  std::map<uint16_t, std::string> ports{{0x3F8, "/dev/ttyS0"}, {0x2F8, "/dev/ttyS1"}};
  // DOS drive letter (upper case) -> directory.
  std::map<char, std::string> drives;
  PrinterSettings printer;
  // External: the system clock, kept by a time daemon; never stepped by the program.
  enum class ClockMode { System, Virtual, External };
  ClockMode clock_mode = ClockMode::System;
  std::string shell;  // empty: $SHELL, then /bin/sh
  std::string organisation;
  std::string country;
  std::string access_word = "KLOV*";  // Synergetics set-up access word
  GpsSourceSettings gps;
  int station_lock_wait_s = 60;  // how long a report run waits for another one of the station
  std::string source;  // the file the settings came from, empty for the defaults
};

// Why a settings file was refused: where, which key (as "section.key"; the
// section alone, or empty, when the line names none) and what, in the program's words.
struct SettingsError {
  std::string path;
  int line = 0;  // 0: the file as a whole (it could not be read)
  std::string key;
  std::string what;
  // One line: "PATH:LINE: KEY: WHAT", "PATH: WHAT" without a line.
  std::string text() const;
};

// Reads a settings file. On failure returns nullopt and sets error to one line
// naming the file, the line and the key.
std::optional<Settings> load_settings(const std::string& path, std::string& error);
// The whole text of a settings file (at most 1 MiB); false with the reason in
// error (the path and the system's words) when it can not be read.
bool read_settings_text(const std::string& path, std::string& text, SettingsError& error);
// The rules of load_settings on a file's text (path names it in the errors).
std::optional<Settings> parse_settings(std::string_view text, const std::string& path, SettingsError& error);

}  // namespace morb
