#pragma once
// The line dialogue of the Synergetics transmitter, a mode-driven device: every
// command is a text line ending in a carriage return, every answer one or more
// lines. The transmitter reports its mode as one letter: "R" run (transmits on
// schedule, takes message text), "S" set-up (takes configuration commands), "P"
// power-on (after a reset). All traffic goes through the line helpers on the port
// opened by goes_open_port; every line sent and every line read goes to the trace.
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/line_helpers.hpp"
#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

namespace synergetics {
constexpr char kRunMode = 'R';
constexpr char kSetupMode = 'S';
constexpr char kPowerOnMode = 'P';

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEndOfText = 0x03;  // ends the message text of a buffer

constexpr int kModeTries = 10;          // mode query: characters sent before giving up
constexpr int kFirstByteChecks = 2000;  // receive count checks before the mode line is read
constexpr int16_t kModeLineLength = 4;  // the mode line: four characters, the mode second
constexpr int32_t kDrainStepMs = 1000;
constexpr int kDrainSteps = 30;
constexpr int kSilentSteps = 5;    // drain steps of a silent line before the waiting line
constexpr int kCommandReads = 5;   // reply lines read for one command, at most
constexpr int kTracedChars = 30;   // of each reply line, on the trace

constexpr Status kFailed = Status::kFailed;
// The operator pressed ESC while a reply line was read (line_read's value).
constexpr Status kEscaped = status_of(kLineEscape);
inline constexpr std::string_view kPressEscape = "-PRESS ESCAPE-";
// What the trace shows in place of the set-up access word.
inline constexpr std::string_view kMaskedWord = "*****";
}  // namespace synergetics

// Whether a command line may appear on the trace as it is.
enum class CommandTrace { kClear, kMasked };

// Asks the transmitter for its mode, after the transmit-window guard: sends a
// carriage return (ESC instead, once, after a "-PRESS ESCAPE-" line) up to 10
// times until a line of exactly four characters comes back; its second character
// is the mode. "R" sets the transmitter state to enabled, "S" to not enabled, and
// both drain the line. A try that gets nothing back shows the waiting line (once).
// status: 0 mode obtained and the line drained; -1 no usable answer (mode blank; a
// port whose device could not be had says why on the console) or a mode other
// than R and S (mode holds it); -1000 (kEscaped) ESC during a try (mode blank, no
// further tries) or the drain; or the guard's status (mode blank).
struct ModeAnswer {
  Status status = synergetics::kFailed;
  char mode = ' ';
};
ModeAnswer synergetics_mode(TransmitterLink& link);

// Waits in one-second steps (30 at most) until the transmitter has stopped
// sending, reading what it sent last; 0, or -1000 (kEscaped) when the operator
// pressed ESC while a line was read or, on a line silent for the first 5 steps
// (the waiting line shown then), at any step from the fifth on.
Status synergetics_drain(TransmitterLink& link);

// Sends command without trailing blanks as one command line and reads up to five
// reply lines (not examined), stopping at the first line that ends in a carriage
// return (result >= 0) or at ESC (-1000). Returns the result of the last line
// read (its length, or line_read's negative value). With kMasked the trace shows
// the command (and any echo of it) as asterisks.
Status synergetics_command(TransmitterLink& link, std::string_view command,
                           CommandTrace trace = CommandTrace::kClear);

// "SETUP" and then the access word of the settings, each as a command of its
// own (the word masked on the trace). False when the operator pressed ESC during
// either; their answers are not examined.
bool synergetics_enter_setup(TransmitterLink& link);

// line_send and line_write with the text on the trace.
void synergetics_send_line(TransmitterLink& link, std::string_view text);
void synergetics_write_text(TransmitterLink& link, std::string_view text);

// line_read on the transmitter port into buffer, with its first 30 characters and
// the result on the trace; gives line_read's result.
LineResult synergetics_read_line(TransmitterLink& link, std::span<char> buffer);

}  // namespace morb
