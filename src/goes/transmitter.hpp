#pragma once
// The transmitter models behind one interface. Each model speaks its own command
// language on the serial line; everything model-specific a dialogue needs is a
// method here, and the model code in GoesConfig picks the implementation once per
// dialogue (transmitter_for). The shared frames (goes_initialise, goes_query_status,
// the status listing and the message loader) call only these methods.
//
// Implementations are stateless, one instance per model: each dialogue sees
// only the transmitter link it is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/status.hpp"
#include "goes/transmitter_link.hpp"

namespace morb {

// Status values of the transmitter dialogues.
namespace goes_status {
constexpr Status kOk = Status::kOk;
constexpr Status kNeedsInitialise = status_of(1);  // listing: not enabled, wrong mode, bad buffer lengths
constexpr Status kFailed = Status::kFailed;        // no valid answer, or the operator gave up
constexpr Status kNoRoom = status_of(-2);          // message longer than the room in the buffer
}  // namespace goes_status

// Free room the transmitter reported for its two buffers, in bytes (r_B and r_M of
// the buffer arithmetic in GoesConfig).
struct BufferRoom {
  int16_t bathy = 0;
  int16_t met = 0;
};

// What the readiness check of the status listing found.
struct ReadyCheck {
  // 0 the transmitter answered and is enabled, 1 it answered but is not enabled
  // (the listing says so), -1 no usable answer (or the model's own window-guard
  // status).
  Status status = goes_status::kFailed;
  char mode = ' ';  // the mode letter for models that have modes, else blank
  // The operator chose to abort at the transmit-window guard before anything was
  // asked; the listing then ends at once with status -1.
  bool aborted = false;
};

// What the transmitter said of a completed load.
struct LoadOutcome {
  bool confirmed = false;  // it confirmed that it took the whole text
  std::string error_text;  // otherwise why not, as the operator is told
};

class Transmitter {
 public:
  virtual ~Transmitter() = default;

  // The model code this implementation answers to (0 for "no supported model").
  virtual int16_t model() const = 0;

  // First step of goes_initialise: the Synergetics power-on reset and entry into its
  // set-up mode, the Sutron title. False when it failed (the failure notice
  // follows).
  virtual bool begin_initialise(TransmitterLink& link) = 0;

  // One attempt at the model's set-up sequence (goes_setup): 0 done, -1 failed.
  // Ends with the transmitter port closed.
  virtual Status setup(TransmitterLink& link) = 0;

  // Readiness check of the status listing: is the transmitter enabled and running?
  // Sets the transmitter state in GoesConfig where the model reports it. The
  // transmitter port is closed on return.
  virtual ReadyCheck check_ready(TransmitterLink& link) = 0;

  // Whether a mode letter from check_ready lets the listing go on to the full
  // status read (models without modes accept any).
  virtual bool mode_ready(char mode) const = 0;

  // The model's status dialogue inside goes_query_status: fills the slot set-up,
  // transmitter clock and date, battery, power, temperature and transmitter state of
  // GoesConfig, compares the clocks (setting the PC clock when allowed) and reports the
  // free room of both buffers: 0 complete, otherwise a step failed (the fields read
  // so far keep their new values). clock_difference: PC time minus transmitter time
  // in seconds, 0 once the clocks have been compared and (if needed) the PC clock set.
  virtual Status read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) = 0;

  // Start of a message load for slot message_number (1 MET, anything else BATHY),
  // after goes_prepare_send said go ahead: 0, or -1 when the transmitter cannot
  // take a message now.
  virtual Status start_message(TransmitterLink& link, int16_t message_number) = 0;

  // One item of the message, trailing blanks already removed by the caller; last
  // is set for the final item. The caller echoes the item on the screen after
  // this and then, for the last one, calls end_message. 0, or -1 when the item
  // could not be taken (the load may then not be completed).
  virtual Status put_item(TransmitterLink& link, std::string_view item, bool last) = 0;
  // Completes the load after the last item and asks the transmitter whether it
  // took the whole text: length is the number of characters the text adds to the
  // slot's buffer (loaded_length). Confirmed only on the transmitter's word.
  virtual LoadOutcome end_message(TransmitterLink& link, int16_t message_number, int16_t length) = 0;

  // The characters a load adds to the buffer, for text as the items and their
  // blanks make it (the joining blank of a buffer that holds data first).
  virtual size_t loaded_length(std::string_view text) const = 0;

  // The text of the transmitter's last error code as the status listing shows
  // it; nullopt for a model without error texts.
  virtual std::optional<std::string_view> error_text(int16_t code) const = 0;
};

// A load as the free room read back after it tells: confirmed when the slot's
// buffer space (as the status listing derived it from the room before the load)
// fell by exactly length.
LoadOutcome outcome_from_room(const GoesConfig& goes, int16_t message_number, const BufferRoom& room, int16_t length);

// The implementation for a model code (kModelSynergetics, kModelSutron of
// goes_config.hpp); any other code gets the null transmitter, which sends
// nothing (set-up succeeds at once, status reads and loads fail).
Transmitter& transmitter_for(int16_t model);
// The implementation for the model configured in link.goes.
Transmitter& transmitter_of(const TransmitterLink& link);

}  // namespace morb
