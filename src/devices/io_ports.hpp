#pragma once
// The PC's I/O port space as far as the program uses it: the GPS receiver card,
// a card on the bus whose data register sits at its base address and whose
// status register at base + 1 (bit 0: a received byte is waiting, bit 1: the
// transmitter is busy). On Linux the card's base maps, in the settings' [ports]
// table, to a character device that delivers the card's bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "devices/clock.hpp"
#include "devices/settings.hpp"

namespace morb {

constexpr uint8_t kCardByteWaiting = 0x01;
constexpr uint8_t kCardTransmitterBusy = 0x02;

// When the byte last taken from a card's data register came: the read of the
// device that brought it (monotonic microseconds, 0: not known) and how many bytes
// that read brought after it, so that the reader can date it by its line rate.
struct CardByteTime {
  int64_t read_us = 0;
  int behind = 0;
};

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
  // Waits, on clock, until a byte may be waiting or timeout_us passed; it may
  // return early, the caller looks at the status register again. A card that
  // can not be waited on is looked at every kCardLookUs.
  virtual void wait_for_data(Clock& clock, int64_t timeout_us);
  virtual CardByteTime last_taken() const { return {}; }
};

// How often a card that can not be waited on is looked at: 25 times a second.
constexpr int64_t kCardLookUs = 40000;

// A character device (a serial line, a pseudo-terminal, a FIFO) read without
// blocking: the bytes read ahead are the waiting bytes of the status register.
// A silent device is waited on (poll); once data comes, the reading wakes every
// kCardBeatUs and takes all that gathered meanwhile in one read, until two
// beats find nothing. The kernel holds what arrives in between (115200 bit/s
// fills 1152 of the 2048 bytes taken at once), so nothing is lost, and a steady
// stream wakes the reading 10 times a second, a silent device not at all. A
// sentence is thus taken up to one beat after its end; the time it carries is
// whole seconds.
class CharDeviceCard : public BusCard {
 public:
  CharDeviceCard(std::string path, Clock& clock) : path_(std::move(path)), clock_(clock) {}
  ~CharDeviceCard() override { close(); }
  std::string name() const override { return path_; }
  bool open(std::string& error) override;
  void close() override;
  bool read_register(int offset, uint8_t& value) override;
  void wait_for_data(Clock& clock, int64_t timeout_us) override;
  CardByteTime last_taken() const override { return taken_; }

 private:
  bool fill();  // false when the device ended or failed (it is then closed)
  std::string path_;
  Clock& clock_;
  int fd_ = -1;
  int64_t read_us_ = 0;   // when the bytes read ahead were read
  CardByteTime taken_;
  static constexpr int64_t kCardBeatUs = 100000;
  std::array<uint8_t, 2048> ahead_{};
  size_t next_ = 0, end_ = 0;  // the bytes read ahead, not yet taken
  static constexpr int kEmptyBeatsBeforeWait = 2;
  int64_t woken_us_ = 0;          // monotonic time the last wait ended
  bool took_since_wake_ = false;  // bytes were read since then
  bool on_beat_ = false;          // the last wait was a beat, not a wait on the device
  int empty_beats_ = 0;           // beats in a row that found nothing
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
  int16_t port_in(int16_t port);
  // True as soon as the card at base has a byte waiting; false when timeout_ms
  // passed without one (a missing card waits the whole time). Waits on the
  // card's device where it can be waited on.
  bool wait_for_byte(int16_t base, int32_t timeout_ms);

  // Why the card at base could not be used; empty while all is well.
  std::string error(uint16_t base) const;
  // When the byte last read from the card's data register at base came.
  CardByteTime last_taken(uint16_t base);

 private:
  struct Slot {
    std::shared_ptr<BusCard> card;
    bool open = false;
    int64_t retry_at_us = 0;
    std::string error;
  };
  // The slot of the card at base, or null (no card there); the answers for the
  // last two addresses are kept at hand, as a reading asks for the same two
  // registers for every byte. Only plug changes what an address holds.
  Slot* slot_for(uint16_t base);
  Slot* find_slot(uint16_t base);
  bool byte_waiting(int16_t base);

  static constexpr int64_t kRetryUs = 1000000;  // a failed device is tried again after 1 s

  Clock& clock_;
  const Settings& settings_;
  std::map<uint16_t, std::shared_ptr<BusCard>> plugged_;
  std::map<uint16_t, Slot> slots_;  // a map: its slots stay where they are as others are added
  struct Known {
    bool asked = false;
    uint16_t base = 0;
    Slot* slot = nullptr;
  };
  std::array<Known, 2> known_{};
  size_t next_known_ = 0;
};

}  // namespace morb
