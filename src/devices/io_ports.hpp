#pragma once
// The PC's I/O port space as far as the program uses it: the GPS receiver card,
// a card on the bus whose data register sits at its base address and whose
// status register at base + 1 (bit 0: a received byte is waiting, bit 1: the
// transmitter is busy). On Linux the card's base maps, in the settings' [ports]
// table, to a character device that delivers the card's bytes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "devices/clock.hpp"
#include "devices/settings.hpp"

namespace morb {

constexpr uint8_t kCardByteWaiting = 0x01;
constexpr uint8_t kCardTransmitterBusy = 0x02;

// One card on the bus, seen through its registers.
class BusCard {
 public:
  virtual ~BusCard() = default;
  virtual std::string name() const = 0;
  // False, with error naming the device, when it can not be had.
  virtual bool open(std::string& error) = 0;
  virtual void close() = 0;
  // offset 0: the data register (takes the waiting byte), 1: the status register.
  // False when the device stopped working; it is then closed.
  virtual bool read_register(int offset, uint8_t& value) = 0;
};

// A character device (a serial line, a pseudo-terminal, a FIFO) read without
// blocking: a byte read ahead is the waiting byte of the status register.
class CharDeviceCard : public BusCard {
 public:
  explicit CharDeviceCard(std::string path) : path_(std::move(path)) {}
  ~CharDeviceCard() override { close(); }
  std::string name() const override { return path_; }
  bool open(std::string& error) override;
  void close() override;
  bool read_register(int offset, uint8_t& value) override;

 private:
  bool fill(std::string& error);
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
  uint8_t ahead_ = 0;
};

class IoPorts {
 public:
  // settings must outlive this (Morb owns both).
  IoPorts(Clock& clock, const Settings& settings) : clock_(clock), settings_(settings) {}

  // Puts a card behind a base address in place of the settings' table; null
  // removes it. Takes effect at the next access.
  void plug(uint16_t base, std::shared_ptr<BusCard> card);

  // A byte from the port, zero-extended. An address with no card reads 0 (nothing
  // waiting), so a missing card looks like a silent one.
  void port_in(int16_t port, int16_t& value);

  // Why the card at base could not be used; empty while all is well.
  std::string error(uint16_t base) const;

 private:
  struct Slot {
    std::shared_ptr<BusCard> card;
    bool open = false;
    int64_t retry_at_us = 0;
    std::string error;
  };
  Slot* slot_for(uint16_t base);

  static constexpr int64_t kRetryUs = 1000000;  // a failed device is tried again after 1 s

  Clock& clock_;
  const Settings& settings_;
  std::map<uint16_t, std::shared_ptr<BusCard>> plugged_;
  std::map<uint16_t, Slot> slots_;
};

}  // namespace morb
