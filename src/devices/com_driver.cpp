#include "devices/com_driver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "devices/signals.hpp"

#include "devices/tty_device.hpp"

namespace morb {

namespace {

struct RateEntry {
  int16_t rate;
  uint16_t divisor;
};
// Looked up in this order, exact match.
constexpr RateEntry kRates[] = {{110, 1047}, {150, 768},  {300, 384}, {600, 192}, {1200, 96},
                                {2400, 48},  {4800, 24},  {9600, 12}, {19200, 6}};
// Line control bits of parity codes 0..4.
constexpr uint8_t kParityBits[] = {0x18, 0x08, 0x38, 0x28, 0x00};

bool filtered(uint8_t ch) { return ch == 0x00 || ch == 0x11 || ch == 0x13 || ch == 0x7F; }

uint8_t msr_deltas(uint8_t before, uint8_t now) {
  uint8_t d = 0;
  if ((before ^ now) & kMsrCts) d |= kMsrDeltaCts;
  if ((before ^ now) & kMsrDsr) d |= kMsrDeltaDsr;
  if ((before & kMsrRi) && !(now & kMsrRi)) d |= kMsrTrailingRi;
  if ((before ^ now) & kMsrDcd) d |= kMsrDeltaDcd;
  return d;
}

}  // namespace

int16_t LineSettings::parity() const {
  for (int16_t code = 0; code < 5; ++code)
    if ((lcr & 0x38) == kParityBits[code]) return code;
  return kNone;  // parity enable clear: the other bits do not matter
}

// Hands a device's deliveries to its port.
class ComDriver::Sink : public ReceiveSink {
 public:
  Sink(ComDriver& driver, Port& port) : driver_(driver), port_(port) {}
  void receive(uint8_t ch, uint8_t status, int64_t at_us) override { driver_.receive(port_, ch, status, at_us); }
  void modem_change() override { driver_.modem_change(port_); }
  void lost(const std::string& error) override { driver_.lost(port_, error); }

 private:
  ComDriver& driver_;
  Port& port_;
};

struct ComDriver::Port {
  Port(ComDriver& driver, int16_t i)
      : index(i), base(com::kDefaultBase[i]), sink(driver, *this),
        wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Port() {
    if (wake_fd >= 0) ::close(wake_fd);
  }

  const int16_t index;
  int16_t base;
  int16_t tx_wait = 0;
  LineSettings line;
  uint8_t mcr = 0;
  uint8_t lcr = 0;
  uint8_t msr_seen = 0;  // lines at the last modem status read, for its change bits
  // Held from com_open to com_close; null when the open failed.
  std::shared_ptr<SerialDevice> device;
  Sink sink;

  // Shared with the device's delivering thread: everything below, under mu.
  mutable std::mutex mu;
  // Written when the buffer fills from empty, the device is lost or the port
  // closes: a waiting foreground sleeps in poll() on it, where a termination
  // signal also reaches it.
  int wake_fd = -1;
  int16_t open = 0;
  bool failed = false;  // open failed or the device was lost: acts as closed
  std::string error;
  bool error_lasting = false;  // error is one that opening again can not heal
  int16_t filter = 0;
  uint8_t modem_events = 0;
  uint8_t event = 0;
  uint8_t ier = 0;
  uint8_t last_rx = 0;
  int16_t read_index = 0;
  int16_t write_index = 0;
  int16_t count = 0;
  std::array<uint16_t, com::kBufferSize> buffer{};
  std::array<int64_t, com::kBufferSize> arrival_us{};  // when each entry came
  int64_t last_arrival_us = 0;  // of the entry read last, or the opening

  bool usable() const { return open && !failed; }
};

ComDriver::ComDriver(Clock& clock, const Settings& settings) : clock_(clock), settings_(settings) {
  for (int16_t i = 0; i < com::kPortCount; ++i) ports_[i] = std::make_unique<Port>(*this, i);
}

ComDriver::~ComDriver() {
  for (int16_t i = 0; i < com::kPortCount; ++i) com_close(i, 0);
}

ComDriver::Port* ComDriver::port_at(int16_t port) {
  return port >= 0 && port < com::kPortCount ? ports_[port].get() : nullptr;
}
const ComDriver::Port* ComDriver::port_at(int16_t port) const {
  return port >= 0 && port < com::kPortCount ? ports_[port].get() : nullptr;
}

void ComDriver::plug(uint16_t io_base, std::shared_ptr<SerialDevice> device) {
  if (device)
    plugged_[io_base] = std::move(device);
  else
    plugged_.erase(io_base);
}

void ComDriver::com_set_board_base(int16_t address) { board_base_ = address; }

void ComDriver::com_select_board_channel(int16_t n) {
  ports_[1]->base = int16_t(board_base_ + (n - 1) * 8);
}

void ComDriver::com_set_base(int16_t port, int16_t address) {
  if (Port* p = port_at(port)) p->base = address;
}

Status ComDriver::com_set_line(int16_t port, int16_t rate, int16_t parity, int16_t stop_bits,
                               int16_t data_bits) {
  Port* p = port_at(port);
  if (!p) return Status::kFailed;
  const RateEntry* entry = std::find_if(std::begin(kRates), std::end(kRates),
                                        [&](const RateEntry& e) { return e.rate == rate; });
  if (entry == std::end(kRates)) return Status::kFailed;
  // Beyond the old checks: codes that name no UART setting would have spilled
  // into the neighbouring line-control bits, so they are refused too.
  if (parity < 0 || parity > LineSettings::kNone) return Status::kFailed;
  if (data_bits < 5 || data_bits > 8) return Status::kFailed;
  if (stop_bits != 1 && stop_bits != 2) return Status::kFailed;
  LineSettings line;
  line.rate = rate;
  line.divisor = entry->divisor;
  line.lcr = uint8_t(kParityBits[parity] | (data_bits - 5) | ((stop_bits - 1) << 2));
  if (p->device && !p->device->set_line(line)) return Status::kFailed;
  p->line = line;
  p->lcr = line.lcr;
  return Status::kOk;
}

std::shared_ptr<SerialDevice> ComDriver::device_for(Port& p, std::string& error) {
  const uint16_t base = uint16_t(p.base);
  if (auto it = plugged_.find(base); it != plugged_.end()) return it->second;
  if (auto it = settings_.ports.find(base); it != settings_.ports.end() && !it->second.empty()) {
    // One device object a port for the whole run: it knows which device its
    // name led to at the first opening.
    std::shared_ptr<SerialDevice>& made = made_[base];
    if (!made) made = std::make_shared<TtyDevice>(it->second, clock_);
    return made;
  }
  error = fmt::format("No serial device is set for I/O address 0x{:X} (port {}): add it to "
                      "[ports] in {}",
                      base, p.index, settings_.source.empty() ? "morb.toml" : settings_.source);
  return nullptr;
}

void ComDriver::com_open(int16_t port) {
  Port* p = port_at(port);
  if (!p) return;
  // A second open without a close would leave the first device held for good.
  if (p->device) com_close(port, 1);
  // The buffer is ready before the device starts delivering, so that nothing
  // arriving right after the open is thrown away.
  {
    std::lock_guard lock(p->mu);
    p->open = 1;
    p->failed = true;  // until the device is had
    p->error.clear();
    p->error_lasting = false;
    p->event = 0;
    p->last_arrival_us = clock_.monotonic_us();
  }
  com_flush(port);
  std::string error;
  std::shared_ptr<SerialDevice> device = device_for(*p, error);
  bool lasting = !device;
  if (device && !device->open(p->sink, error)) {
    lasting = device->open_error_lasting();
    device = nullptr;
  }
  if (device && p->line.rate != 0 && !device->set_line(p->line)) {
    lasting = true;
    error = fmt::format("Serial device {} does not accept {} bit/s {}{}{}", device->name(),
                        p->line.rate, p->line.data_bits(), "EOSMN"[p->line.parity()],
                        p->line.stop_bits());
    device->close(false);
    device = nullptr;
  }
  if (device) {
    // Reading the status registers clears stale conditions.
    device->line_status();
    p->msr_seen = device->modem_lines();
    device->watch_modem(p->modem_events != 0);
  }
  p->device = device;
  {
    std::lock_guard lock(p->mu);
    p->failed = !device;
    p->error = error;
    p->error_lasting = !device && lasting;
  }
  p->mcr = com::kMcrOpen;
  apply_modem_control(*p);
}

void ComDriver::com_close(int16_t port, int16_t keep_lines) {
  Port* p = port_at(port);
  if (!p) return;
  {
    std::lock_guard lock(p->mu);
    if (!p->open) return;
    p->modem_events = 0;
    p->event = 0;
    p->filter = 0;
    p->open = 0;
    p->ier = com::kIerOff;
  }
  p->mcr = keep_lines ? com::kMcrKeepLines : 0;
  if (p->device) {
    p->device->set_modem_control(p->mcr);
    p->device->close(keep_lines != 0);
    p->device = nullptr;
  }
  wake(*p);
}

void ComDriver::apply_modem_control(Port& p) {
  if (p.device) p.device->set_modem_control(p.mcr);
}

namespace {
uint8_t with_bit(uint8_t reg, uint8_t bit, int16_t value) {
  return uint8_t(value ? (reg | bit) : (reg & ~bit));
}
}  // namespace

void ComDriver::com_set_dtr(int16_t port, int16_t value) {
  if (Port* p = port_at(port)) {
    p->mcr = with_bit(p->mcr, kMcrDtr, value);
    apply_modem_control(*p);
  }
}

void ComDriver::com_set_out1(int16_t port, int16_t value) {
  if (Port* p = port_at(port)) {
    p->mcr = with_bit(p->mcr, kMcrOut1, value);
    apply_modem_control(*p);
  }
}

void ComDriver::com_set_out2(int16_t port, int16_t value) {
  if (Port* p = port_at(port)) {
    p->mcr = with_bit(p->mcr, kMcrOut2, value);
    apply_modem_control(*p);
  }
}

Status ComDriver::com_write_char(int16_t port, uint8_t ch) {
  Port* p = port_at(port);
  if (!p || !p->device) return Status::kFailed;
  {
    std::lock_guard lock(p->mu);
    if (!p->usable()) return Status::kFailed;
  }
  short_wait(clock_, p->tx_wait);
  return p->device->write(ch) ? Status::kOk : Status::kFailed;
}

int16_t ComDriver::com_rx_count(int16_t port) {
  Port* p = port_at(port);
  if (!p) return 0;
  std::lock_guard lock(p->mu);
  return p->usable() ? p->count : int16_t(0);
}

ComEntry ComDriver::com_read_char(int16_t port) {
  Port* p = port_at(port);
  if (!p) return {};
  std::lock_guard lock(p->mu);
  if (!p->usable() || p->count == 0) return {};
  const uint16_t entry = p->buffer[p->read_index];
  const int64_t at_us = p->arrival_us[p->read_index];
  p->read_index = int16_t((p->read_index + 1) % com::kBufferSize);
  --p->count;
  const int64_t quiet_us = at_us - p->last_arrival_us;
  p->last_arrival_us = at_us;
  return {uint8_t(entry & 0xFF), int16_t(entry >> 8), at_us, quiet_us};
}

void ComDriver::com_flush(int16_t port) {
  Port* p = port_at(port);
  if (!p) return;
  std::lock_guard lock(p->mu);
  if (!p->open) return;
  p->count = 0;
  p->write_index = 0;
  p->read_index = 0;
  p->ier = p->modem_events ? com::kIerReceiveModem : com::kIerReceive;
}

int16_t ComDriver::com_read_register(int16_t port, int16_t offset) {
  Port* p = port_at(port);
  if (!p) return 0xFF;
  switch (offset) {
    case com::kRegData: {
      std::lock_guard lock(p->mu);
      return p->last_rx;
    }
    case com::kRegInterruptEnable: {
      std::lock_guard lock(p->mu);
      return p->ier;
    }
    case com::kRegInterruptId:
      // The reader thread takes every character at once: nothing stays pending.
      return com::kIirNonePending;
    case com::kRegLineControl:
      return p->lcr;
    case com::kRegModemControl:
      return p->mcr;
    case com::kRegLineStatus:
      return p->device ? p->device->line_status() : (kLsrTxEmpty | kLsrTxIdle);
    case com::kRegModemStatus: {
      const uint8_t lines = p->device ? p->device->modem_lines() : 0;
      const uint8_t value = uint8_t(lines | msr_deltas(p->msr_seen, lines));
      p->msr_seen = lines;
      return value;
    }
    default:
      return 0xFF;  // no register there: an open bus reads all ones
  }
}

int16_t ComDriver::com_read_msr(int16_t port) { return com_read_register(port, com::kRegModemStatus); }
int16_t ComDriver::com_read_mcr(int16_t port) { return com_read_register(port, com::kRegModemControl); }
int16_t ComDriver::com_read_lsr(int16_t port) { return com_read_register(port, com::kRegLineStatus); }

int16_t ComDriver::com_carrier_detect(int16_t port) { return (com_read_msr(port) & kMsrDcd) ? 1 : 0; }

void ComDriver::com_set_tx_wait(int16_t port, int16_t units) {
  if (Port* p = port_at(port)) p->tx_wait = units;
}

void ComDriver::com_set_filter(int16_t port, int16_t on) {
  if (Port* p = port_at(port)) {
    std::lock_guard lock(p->mu);
    p->filter = on;
  }
}

int16_t ComDriver::com_take_event(int16_t port) {
  Port* p = port_at(port);
  if (!p) return 0;
  std::lock_guard lock(p->mu);
  const int16_t value = p->event;
  p->event = 0;
  return value;
}

void ComDriver::com_enable_modem_events(int16_t port, int16_t on) {
  Port* p = port_at(port);
  if (!p) return;
  {
    std::lock_guard lock(p->mu);
    if (!p->open) return;
    p->event = 0;
    p->modem_events = uint8_t(on);
    p->ier = uint8_t(on ? (p->ier | 0x08) : (p->ier & ~0x08));
  }
  if (p->device) p->device->watch_modem(on != 0);
}

void ComDriver::com_send_break(int16_t port) {
  Port* p = port_at(port);
  if (!p || !com_is_open(port)) return;
  p->lcr |= com::kLcrBreak;
  if (p->device) p->device->set_break(true);
  short_wait(clock_, com::kBreakUnits);
  if (p->device) p->device->set_break(false);
  p->lcr &= uint8_t(~com::kLcrBreak);
}

int16_t ComDriver::com_wait_rx(int16_t port, int32_t timeout_ms) {
  Port* p = port_at(port);
  const int64_t until = clock_.monotonic_us() + int64_t(std::max(timeout_ms, 0)) * 1000;
  if (!p) {
    clock_.sleep_us(until - clock_.monotonic_us());
    return 0;
  }
  for (;;) {
    bool usable = false;
    int16_t count = 0;
    {
      std::lock_guard lock(p->mu);
      if (p->usable()) {
        usable = true;
        count = p->count;
      }
    }
    if (count > 0) return count;
    const int64_t now = clock_.monotonic_us();
    if (now >= until) return 0;
    if (!usable) {
      clock_.sleep_us(until - now);  // closed or lost: nothing can come
      continue;
    }
    if (p->device->virtual_time()) {
      const int64_t next = std::min(until, p->device->next_arrival_us());
      clock_.sleep_us(std::max<int64_t>(next - now, 1));
      continue;
    }
    // A real device delivers from its reader thread, which wakes us.
    clock_.sleep_us(0);
    pollfd pfd{p->wake_fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, int((until - now + 999) / 1000));
    // Cut short by a signal: a termination request ends the program from here.
    // While a load holds termination, the wait goes on to its end, so that the
    // answer it waits for is not taken for missing.
    if (ready < 0) {
      check_termination();
      if (termination_held()) continue;
      return 0;
    }
    if (ready == 0) return 0;  // timed out (also when a fake clock stands still)
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(p->wake_fd, &value, sizeof value);
  }
}

bool ComDriver::com_error_lasting(int16_t port) const {
  const Port* p = port_at(port);
  if (!p) return false;
  std::lock_guard lock(p->mu);
  return p->error_lasting;
}

std::string ComDriver::com_error(int16_t port) const {
  const Port* p = port_at(port);
  if (!p) return {};
  std::lock_guard lock(p->mu);
  return p->error;
}

std::string ComDriver::com_device_name(int16_t port) const {
  const Port* p = port_at(port);
  if (!p) return {};
  if (p->device) return p->device->name();
  const uint16_t base = uint16_t(p->base);
  if (auto it = plugged_.find(base); it != plugged_.end()) return it->second->name();
  if (auto it = settings_.ports.find(base); it != settings_.ports.end()) return it->second;
  return {};
}

int16_t ComDriver::com_base(int16_t port) const {
  const Port* p = port_at(port);
  return p ? p->base : 0;
}

LineSettings ComDriver::com_line(int16_t port) const {
  const Port* p = port_at(port);
  return p ? p->line : LineSettings{};
}

bool ComDriver::com_is_open(int16_t port) const {
  const Port* p = port_at(port);
  if (!p) return false;
  std::lock_guard lock(p->mu);
  return p->open != 0;
}

void ComDriver::receive(Port& p, uint8_t ch, uint8_t status, int64_t at_us) {
  bool was_empty = false;
  {
    std::lock_guard lock(p.mu);
    if (!p.open) return;
    if (p.filter && filtered(ch)) return;
    p.last_rx = ch;
    if (p.count == com::kBufferSize) {
      // Full: port 0 gives up its oldest entry, port 1 the new character.
      if (p.index != 0) return;
      p.read_index = int16_t((p.read_index + 1) % com::kBufferSize);
      --p.count;
    }
    p.buffer[p.write_index] = uint16_t(ch | (status << 8));
    p.arrival_us[p.write_index] = at_us;
    p.write_index = int16_t((p.write_index + 1) % com::kBufferSize);
    was_empty = p.count++ == 0;
  }
  // Waiters wait only for an empty buffer to fill.
  if (was_empty) wake(p);
}

void ComDriver::wake(Port& p) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(p.wake_fd, &one, sizeof one);
}

void ComDriver::modem_change(Port& p) {
  std::lock_guard lock(p.mu);
  if (p.open && p.modem_events) p.event = 1;
}

void ComDriver::lost(Port& p, const std::string& error) {
  {
    std::lock_guard lock(p.mu);
    p.failed = true;
    p.error = error;
  }
  wake(p);
}

}  // namespace morb
