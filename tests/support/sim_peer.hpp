#pragma once
// The transmitter simulator's own models in-process, in virtual time: an
// in-memory port whose far end is the model goes-sim runs. Opening the port is
// DTR rising, closing it DTR dropping (as goes-sim takes its terminal's opening
// and closing); each byte the program writes goes to the model as it is written,
// and what the model sends arrives with its delays, each piece after everything
// sent before it. A close drops what was still to come. The transmitter's clock
// runs on the rig's host time, which no setting of the PC clock moves.
//
//   auto sim = SimPeer::attach(rig.clock, {"--model", "sutron", "--battery", "118"});
//   rig.morb.com.plug(0x3F8, sim);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "goes-sim/sim_model.hpp"
#include "support/memory_port.hpp"

namespace morb::test {

class SimPeer : public MemoryPort {
 public:
  // The model goes-sim would run with args (--model, --clock-offset, --slots and
  // the model's own options); throws std::invalid_argument on a bad option.
  static std::shared_ptr<SimPeer> attach(FakeClock& clock, const std::vector<std::string>& args);

  // Every byte received, and an "open" or "close" line for each opening and
  // closing of the port: what goes-sim's --log and --events files hold.
  const std::string& log() const { return log_; }
  const std::string& events() const { return events_; }

  bool open(ReceiveSink& sink, std::string& error) override;
  void close(bool keep_lines) override;

 private:
  // The model's line: what it sends is scripted on the port.
  class QueuedLine : public goes_sim::Line {
   public:
    explicit QueuedLine(SimPeer& peer) : peer_(peer) {}
    void send(std::string_view bytes, int delay_ms) override;
    void clear() { free_at_us_ = 0; }

   private:
    SimPeer& peer_;
    int64_t free_at_us_ = 0;  // when everything sent so far has gone out
  };

  SimPeer(FakeClock& clock, int64_t offset_s);
  void received(uint8_t ch);

  goes_sim::SimClock sim_clock_;
  std::unique_ptr<goes_sim::Model> model_;
  QueuedLine line_{*this};
  bool up_ = false;
  std::string log_;
  std::string events_;
};

}  // namespace morb::test
