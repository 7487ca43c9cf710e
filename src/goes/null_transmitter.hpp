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
  bool begin_initialise(TransmitterLink&, int16_t&) override { return true; }
  void setup(TransmitterLink&, int16_t& status) override { status = goes_status::kOk; }
  bool check_ready(TransmitterLink&, char&, int16_t& status) override {
    status = goes_status::kFailed;
    return true;
  }
  bool mode_ready(char) const override { return true; }
  void read_status(TransmitterLink&, BufferRoom&, int16_t&, int16_t& status) override {
    status = goes_status::kFailed;
  }
  void start_message(TransmitterLink&, int16_t, int16_t& status) override { status = goes_status::kFailed; }
  void put_item(TransmitterLink&, std::string_view, bool, int16_t& status) override {
    status = goes_status::kFailed;
  }
  void end_message(TransmitterLink&, int16_t& status) override { status = goes_status::kFailed; }
  std::optional<std::string_view> error_text(int16_t) const override { return std::nullopt; }
};

}  // namespace morb
