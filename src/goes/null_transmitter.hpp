#pragma once
// The transmitter for model codes the program does not support: it talks to
// nothing. Set-up succeeds at once without a word on the line; the readiness
// check and the status read fail, so the status listing never clears a load,
// and a load asked for all the same is refused.
#include "goes/transmitter.hpp"

namespace morb {

class NullTransmitter : public Transmitter {
 public:
  int16_t model() const override { return 0; }
  bool begin_initialise(TransmitterLink&) override { return true; }
  Status setup(TransmitterLink&) override { return Status::kOk; }
  ReadyCheck check_ready(TransmitterLink&) override { return {}; }
  bool mode_ready(char) const override { return true; }
  Status read_status(TransmitterLink&, BufferRoom&, int16_t&) override { return Status::kFailed; }
  Status start_message(TransmitterLink&, int16_t) override { return Status::kFailed; }
  Status put_item(TransmitterLink&, std::string_view, bool) override { return Status::kFailed; }
  LoadOutcome end_message(TransmitterLink&, int16_t, int16_t) override { return {}; }
  size_t loaded_length(std::string_view text) const override { return text.size(); }
  std::optional<std::string_view> error_text(int16_t) const override { return std::nullopt; }
};

}  // namespace morb
