#pragma once
// One command to the Sutron transmitter and its reply. The transmitter offers a
// prompt when it is ready; the exchange waits for it, sends the command and waits
// until the prompt comes back, which ends the answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morb {

struct TransmitterLink;

// CR, LF, "Cmd: " and DC1 (XON).
inline constexpr std::string_view kSutronPrompt{"\r\nCmd: \x11", 8};

namespace sutron {
constexpr int32_t kPollMs = 500;         // the line is looked at every 500 ms
constexpr int16_t kRestartPolls = 10;    // the port is restarted every 10 polls without a prompt
constexpr int16_t kGiveUpPolls = 60;     // about 30 s: no prompt, or no returning prompt
constexpr int16_t kExchangeFailed = -1;
inline constexpr std::string_view kNoPromptText = " Sutron GOES failed to respond with valid prompt.";
}  // namespace sutron

// 1-based position of the first whole prompt in buffer, 0 when there is none.
int sutron_prompt_position(std::span<const char> buffer);

// Sends command (its trailing blanks not sent) and one carriage return once the
// transmitter has offered its prompt, and collects the reply in reply (capacity =
// its size; blank-filled first; never written past its end, later characters are
// read and dropped). Gives:
//   >= 1  the number of characters that came before the returning prompt; reply
//         holds them, the prompt and whatever followed it;
//   0     the prompt came back with nothing before it;
//   -1    no prompt within 60 polls, ESC at a 5-second mark while waiting for the
//         first prompt, or no returning prompt within 60 polls after the command
//         (the waiting line shown every 10 of them, ESC taken at every poll from
//         the first on); the failure line has been shown.
// Every prompt seen sets GoesConfig's last error code from the character after it.
// The port is closed on every return.
using ExchangeResult = int16_t;
ExchangeResult sutron_exchange(TransmitterLink& link, std::string_view command, std::span<char> reply);

// The same for a command made only once the transmitter has offered its prompt:
// make may wait (a command that names the moment it arrives) and gives the text.
using CommandAtPrompt = std::function<std::string()>;
ExchangeResult sutron_exchange(TransmitterLink& link, const CommandAtPrompt& make, std::span<char> reply);

// The error code (its low three bits) of the character that followed the
// returning prompt of a successful exchange (status >= 0, reply as it left it);
// nullopt when that character had not arrived (its place still holds the fill).
std::optional<int16_t> sutron_code_after_prompt(std::span<const char> reply, ExchangeResult status);

}  // namespace morb
