#include "devices/io_ports.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/signals.hpp"

namespace morb {

void BusCard::wait_for_data(Clock& clock, int64_t timeout_us) {
  clock.sleep_us(std::min(timeout_us, kCardLookUs));
}

bool CharDeviceCard::open(std::string& error) {
  close();
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error = "GPS card device " + path_ + ": " + std::strerror(errno);
    return false;
  }
  // A serial line or pseudo-terminal must hand over every byte as it comes.
  termios t{};
  if (isatty(fd_) && tcgetattr(fd_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  return true;
}

void CharDeviceCard::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  next_ = end_ = 0;
}

bool CharDeviceCard::fill() {
  if (next_ < end_ || fd_ < 0) return fd_ >= 0;
  const ssize_t n = ::read(fd_, ahead_.data(), ahead_.size());
  if (n > 0) {
    next_ = 0;
    end_ = size_t(n);
    read_us_ = clock_.monotonic_us();
    took_since_wake_ = true;
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // End of file or an error (the far end of a pseudo-terminal went away).
  close();
  return false;
}

bool CharDeviceCard::read_register(int offset, uint8_t& value) {
  // Bytes read ahead answer at once; the device is read when they are used up.
  if (next_ >= end_ && !fill()) return false;
  const bool waiting = next_ < end_;
  if (offset == 1) {
    value = waiting ? kCardByteWaiting : 0;
  } else {
    value = waiting ? ahead_[next_++] : 0;
    if (waiting) taken_ = {read_us_, int(end_ - next_)};
  }
  return true;
}

void CharDeviceCard::wait_for_data(Clock& clock, int64_t timeout_us) {
  if (next_ < end_ || fd_ < 0 || timeout_us <= 0) return;
  // While data comes, the reading wakes on a 100 ms beat and takes what gathered
  // in the kernel meanwhile; two beats without data and it waits on the device.
  empty_beats_ = took_since_wake_ ? 0 : empty_beats_ + 1;
  const bool beat = took_since_wake_ || (on_beat_ && empty_beats_ < kEmptyBeatsBeforeWait);
  took_since_wake_ = false;
  on_beat_ = beat;
  if (beat) {
    const int64_t since = clock.monotonic_us() - woken_us_;
    clock.sleep_us(std::min(std::max<int64_t>(kCardBeatUs - since, 0), timeout_us));
  } else {
    clock.sleep_us(0);  // the clock's own work before a wait (the screen is painted)
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, int((timeout_us + 999) / 1000));
    if (ready < 0) check_termination();  // cut short by a signal
  }
  woken_us_ = clock.monotonic_us();
}

void IoPorts::plug(uint16_t base, std::shared_ptr<BusCard> card) {
  if (card)
    plugged_[base] = std::move(card);
  else
    plugged_.erase(base);
  slots_.erase(base);
  known_ = {};
}

IoPorts::Slot* IoPorts::slot_for(uint16_t base) {
  for (const Known& k : known_)
    if (k.asked && k.base == base) return k.slot;
  Slot* slot = find_slot(base);
  known_[next_known_] = {true, base, slot};
  next_known_ = (next_known_ + 1) % known_.size();
  return slot;
}

IoPorts::Slot* IoPorts::find_slot(uint16_t base) {
  auto it = slots_.find(base);
  if (it == slots_.end()) {
    std::shared_ptr<BusCard> card;
    if (auto p = plugged_.find(base); p != plugged_.end()) {
      card = p->second;
    } else if (auto s = settings_.ports.find(base); s != settings_.ports.end()) {
      card = std::make_shared<CharDeviceCard>(s->second, clock_);
    } else {
      return nullptr;
    }
    it = slots_.emplace(base, Slot{std::move(card), false, 0, {}}).first;
  }
  return &it->second;
}

int16_t IoPorts::port_in(int16_t port) {
  const uint16_t address = uint16_t(port);
  // The card answers at its base (data) and the next address (status).
  int offset = 0;
  Slot* slot = slot_for(address);
  if (slot == nullptr) {
    offset = 1;
    slot = slot_for(uint16_t(address - 1));
  }
  if (slot == nullptr) return 0;
  if (!slot->open) {
    if (clock_.monotonic_us() < slot->retry_at_us) return 0;
    slot->open = slot->card->open(slot->error);
    if (!slot->open) {
      slot->retry_at_us = clock_.monotonic_us() + kRetryUs;
      return 0;
    }
    slot->error.clear();
  }
  uint8_t byte = 0;
  if (!slot->card->read_register(offset, byte)) {
    slot->open = false;
    slot->error = slot->card->name() + ": the device stopped delivering";
    slot->retry_at_us = clock_.monotonic_us() + kRetryUs;
    return 0;
  }
  return byte;
}

bool IoPorts::byte_waiting(int16_t base) {
  return (port_in(int16_t(base + 1)) & kCardByteWaiting) != 0;
}

bool IoPorts::wait_for_byte(int16_t base, int32_t timeout_ms) {
  // While data streams a byte is nearly always waiting: no clock is read then.
  if (byte_waiting(base)) return true;
  const int64_t until = clock_.monotonic_us() + int64_t(std::max(timeout_ms, 0)) * 1000;
  for (;;) {
    const int64_t now = clock_.monotonic_us();
    if (now >= until) return false;
    Slot* slot = slot_for(uint16_t(base));
    if (slot != nullptr && slot->open)
      slot->card->wait_for_data(clock_, until - now);
    else  // no card, or one to be opened again later: silent until then
      clock_.sleep_us(slot != nullptr && slot->retry_at_us > now ? std::min(until, slot->retry_at_us) - now
                                                                 : until - now);
    if (clock_.monotonic_us() >= until) return false;
    if (byte_waiting(base)) return true;
  }
}

CardByteTime IoPorts::last_taken(uint16_t base) {
  Slot* slot = slot_for(base);
  return slot != nullptr && slot->open ? slot->card->last_taken() : CardByteTime{};
}

std::string IoPorts::error(uint16_t base) const {
  auto it = slots_.find(base);
  return it == slots_.end() ? std::string() : it->second.error;
}

}  // namespace morb
