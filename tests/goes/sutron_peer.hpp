#pragma once
// A scripted Sutron transmitter on the in-memory port, in virtual time: the
// prompt when DTR rises, one answer per carriage return, then the prompt and the
// last error character. Tests set the answers and the misbehaviour, and read back
// every command it received. It sits in front of a MemoryPort to see DTR.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/serial_device.hpp"
#include "support/fake_clock.hpp"
#include "support/memory_port.hpp"

namespace morb::test {

inline const std::string kPrompt = std::string("\r\nCmd: \x11", 8);

class SutronPeer : public SerialDevice {
 public:
  explicit SutronPeer(FakeClock& clock);

  // Answer to a command (without its CR); commands not in the table get "OK".
  std::map<std::string, std::string> answers;
  // When set, decides instead of the table; false: stay silent after the command
  // (no answer, no prompt).
  std::function<bool(const std::string& command, std::string& answer)> answer_for;
  char error_char = '0';             // sent after each prompt; 0: nothing
  bool silent = false;               // never a prompt
  int64_t prompt_delay_us = 100000;  // after DTR rises
  int64_t split_gap_us = -1;         // >= 0: every prompt in two parts this far apart
  int64_t answer_delay_us = 20000;

  std::vector<std::string> commands;  // as received, CR removed
  // Characters taken by load commands ("L1", "L2") since the start: the free
  // room of the "?" answer (positions 17-22) is reported less them.
  int loaded[2] = {0, 0};
  bool takes_loads = true;  // false: a load command with a clean code stores nothing
  int dtr_rises = 0;
  std::shared_ptr<MemoryPort> port;   // the line itself: bytes written, opens, ...

  // Sends a prompt (and error character) delay_us from now.
  void send_prompt(int64_t delay_us);

  // SerialDevice, passed on to the memory port.
  std::string name() const override { return port->name(); }
  bool open(ReceiveSink& sink, std::string& error) override { return port->open(sink, error); }
  bool open_error_lasting() const override { return port->open_error_lasting(); }
  void close(bool keep_lines) override;
  bool set_line(const LineSettings& l) override { return port->set_line(l); }
  void set_modem_control(uint8_t mcr) override;
  uint8_t modem_lines() override { return port->modem_lines(); }
  uint8_t line_status() override { return port->line_status(); }
  bool write(uint8_t ch) override { return port->write(ch); }
  void set_break(bool on) override { port->set_break(on); }
  void watch_modem(bool on) override { port->watch_modem(on); }
  bool virtual_time() const override { return true; }
  int64_t next_arrival_us() const override { return port->next_arrival_us(); }

 private:
  void received(uint8_t ch);
  bool dtr_ = false;
  std::string partial_;
};

}  // namespace morb::test
