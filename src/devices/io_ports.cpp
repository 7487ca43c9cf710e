#include "devices/io_ports.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morb {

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
  held_ = false;
}

bool CharDeviceCard::fill(std::string& error) {
  if (held_ || fd_ < 0) return fd_ >= 0;
  const ssize_t n = ::read(fd_, &ahead_, 1);
  if (n == 1) {
    held_ = true;
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // End of file or an error (the far end of a pseudo-terminal went away).
  error = "GPS card device " + path_ + ": " + (n == 0 ? "end of data" : std::strerror(errno));
  close();
  return false;
}

bool CharDeviceCard::read_register(int offset, uint8_t& value) {
  std::string ignored;
  if (!fill(ignored)) return false;
  if (offset == 1) {
    value = held_ ? kCardByteWaiting : 0;
  } else {
    value = held_ ? ahead_ : 0;
    held_ = false;
  }
  return true;
}

void IoPorts::plug(uint16_t base, std::shared_ptr<BusCard> card) {
  if (card)
    plugged_[base] = std::move(card);
  else
    plugged_.erase(base);
  slots_.erase(base);
}

IoPorts::Slot* IoPorts::slot_for(uint16_t base) {
  auto it = slots_.find(base);
  if (it == slots_.end()) {
    std::shared_ptr<BusCard> card;
    if (auto p = plugged_.find(base); p != plugged_.end()) {
      card = p->second;
    } else if (auto s = settings_.ports.find(base); s != settings_.ports.end()) {
      card = std::make_shared<CharDeviceCard>(s->second);
    } else {
      return nullptr;
    }
    it = slots_.emplace(base, Slot{std::move(card), false, 0, {}}).first;
  }
  return &it->second;
}

void IoPorts::port_in(int16_t port, int16_t& value) {
  value = 0;
  const uint16_t address = uint16_t(port);
  // The card answers at its base (data) and the next address (status).
  int offset = 0;
  Slot* slot = slot_for(address);
  if (slot == nullptr) {
    offset = 1;
    slot = slot_for(uint16_t(address - 1));
  }
  if (slot == nullptr) return;
  if (!slot->open) {
    if (clock_.monotonic_us() < slot->retry_at_us) return;
    slot->open = slot->card->open(slot->error);
    if (!slot->open) {
      slot->retry_at_us = clock_.monotonic_us() + kRetryUs;
      return;
    }
    slot->error.clear();
  }
  uint8_t byte = 0;
  if (!slot->card->read_register(offset, byte)) {
    slot->open = false;
    slot->error = slot->card->name() + ": the device stopped delivering";
    slot->retry_at_us = clock_.monotonic_us() + kRetryUs;
    return;
  }
  value = byte;
}

std::string IoPorts::error(uint16_t base) const {
  auto it = slots_.find(base);
  return it == slots_.end() ? std::string() : it->second.error;
}

}  // namespace morb
