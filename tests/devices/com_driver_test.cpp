/*
 * Tests the two-port serial driver through its com_ calls, with in-memory devices plugged in at
 * the I/O addresses. Bytes sent by a device land in the driver's receive buffer as a character
 * with a status byte, and com_read_char takes them out until it gives status -1. Many tests
 * compare the driver's register image with what the device was told, so that the two can not drift
 * apart. Time is virtual except in the last test, where a device delivers from a thread of its
 * own.
 */
#include "devices/com_driver.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include "support/fakes.hpp"
#include "support/memory_port.hpp"

namespace morb::test {
namespace {

// The usual PC addresses of COM1 and COM2.
constexpr uint16_t kBase0 = 0x3F8;
constexpr uint16_t kBase1 = 0x2F8;

struct ComDriverTest : ::testing::Test {
  ComDriverTest() {
    com().plug(kBase0, dev[0]);
    com().plug(kBase1, dev[1]);
  }
  ComDriver& com() { return rig.morb.com; }
  // The order the GPS and transmitter code use.
  void open(int16_t port) {
    // A line setting is accepted before the port is open and kept until then. Parity 4 means none,
    // so this is 9600 8N1.
    const int16_t status = value_of(com().com_set_line(port, 9600, 4, 1, 8));
    ASSERT_EQ(status, 0);
    com().com_open(port);
    com().com_set_dtr(port, 1);
  }
  int16_t count(int16_t port) {
    return com().com_rx_count(port);
  }
  // Reads every waiting entry as (status << 8 | character).
  std::vector<int> drain(int16_t port) {
    std::vector<int> out;
    for (;;) {
      const auto [ch, status, at_us, quiet_us] = com().com_read_char(port);
      // A negative status means that no entry was waiting; it is no status byte.
      if (status < 0) return out;
      // With status 0x01, 'a' becomes 0x0161.
      out.push_back(status << 8 | ch);
    }
  }
  // The values start again after 255, so bytes(0, 2000) runs through all 256 values several times.
  static std::string bytes(int first, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((first + i) & 0xFF);
    return s;
  }
  // The offsets are those of a PC UART: 1 interrupt enable, 2 interrupt identification, 3 line
  // control, 4 modem control, 5 line status.
  int16_t reg(int16_t port, int16_t offset) {
    return com().com_read_register(port, offset);
  }

  // Must be declared before dev: members are built in this order, and attach needs rig.clock.
  Rig rig;
  std::shared_ptr<MemoryPort> dev[2] = {MemoryPort::attach(rig.clock, "port A"),
                                        MemoryPort::attach(rig.clock, "port B")};
};

// Full buffer: port 0 keeps the newest 2000, port 1 the first 2000.
class FullBuffer : public ComDriverTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(FullBuffer, KeepsTheRightTwoThousand) {
  const int16_t port = GetParam();
  open(port);
  dev[port]->send_after(0, bytes(0, 2000));
  EXPECT_EQ(count(port), 2000);
  dev[port]->send_after(0, bytes(2000, 3));  // three more arrive into a full buffer
  EXPECT_EQ(count(port), 2000);
  const std::vector<int> got = drain(port);
  ASSERT_EQ(got.size(), 2000u);
  // Port 0 drops its oldest entries, so 0, 1 and 2 are gone and 3 comes first. Port 1 refuses the
  // three new ones and still starts at 0.
  const int first = port == 0 ? 3 : 0;
  // The high byte 0x01 is the status of a character without errors. On port 0, entry 255 holds (3
  // + 255) & 0xFF = 2.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(got[i], 0x0100 | ((first + i) & 0xFF)) << "entry " << i;
  EXPECT_EQ(count(port), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPorts, FullBuffer, ::testing::Values(int16_t(0), int16_t(1)));

TEST_F(ComDriverTest, IndicesWrapWithoutLosingAnEntry) {
  open(0);
  dev[0]->send_after(0, bytes(0, 1999));
  EXPECT_EQ(drain(0).size(), 1999u);
  // Write index stands at 1999: the next entries go to 1999, 0, 1, ...
  dev[0]->send_after(0, bytes(7, 1500));
  const std::vector<int> got = drain(0);
  // One entry went to 1999 and the other 1499 to 0 to 1498; reading has to turn at the same place
  // as writing.
  ASSERT_EQ(got.size(), 1500u);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(got[i] & 0xFF, (7 + i) & 0xFF);
}

TEST_F(ComDriverTest, EmptyAndClosedPorts) {
  // Closed: nothing works, nothing waits, nothing reaches the device.
  int16_t status = com().com_read_char(0).status;
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count(0), 0);
  const int64_t before = rig.clock.monotonic_us();
  status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  // A closed port refuses at once, without spending the transmit wait.
  EXPECT_EQ(rig.clock.monotonic_us(), before);
  EXPECT_TRUE(dev[0]->written.empty());
  // Open and empty: read fails with no character, count stays 0.
  open(0);
  const ComEntry empty = com().com_read_char(0);
  EXPECT_EQ(empty.status, -1);
  EXPECT_EQ(empty.ch, 0);
  EXPECT_EQ(count(0), 0);
  // Bytes the far end sends to a closed port are gone.
  com().com_close(0, 0);
  dev[0]->send_after(0, "lost");
  open(0);
  EXPECT_EQ(count(0), 0);
  EXPECT_EQ(dev[0]->dropped_while_closed, 4u);
  // Out-of-range port indices act as closed ports.
  status = com().com_rx_count(2);
  EXPECT_EQ(status, 0);
  status = value_of(com().com_write_char(-1, 'A'));
  EXPECT_EQ(status, -1);
}

// Parity is 0 even, 1 odd, 2 space, 3 mark, 4 none. In refused rows lcr and divisor are not looked
// at.
struct LineCase {
  int16_t rate, parity, stop, data;
  int16_t status;
  uint8_t lcr;
  uint16_t divisor;
};

class SetLine : public ComDriverTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SetLine, ComposesOrRefuses) {
  const LineCase& c = GetParam();
  open(0);  // 9600 8N1 before the call under test
  // Taken before the call, so that a refusal can be shown to leave both the driver and the device
  // as they were.
  const LineSettings before = com().com_line(0);
  const int16_t status = value_of(com().com_set_line(0, c.rate, c.parity, c.stop, c.data));
  EXPECT_EQ(status, c.status);
  if (c.status == 0) {
    EXPECT_EQ(reg(0, 3), c.lcr);
    EXPECT_EQ(dev[0]->line.lcr, c.lcr);
    EXPECT_EQ(dev[0]->line.divisor, c.divisor);
    EXPECT_EQ(dev[0]->line.rate, c.rate);
  } else {
    EXPECT_EQ(com().com_line(0), before);
    EXPECT_EQ(dev[0]->line, before);
    EXPECT_EQ(dev[0]->line_history.size(), 1u);  // only the one of open()
  }
}

// The divisor is 115200 / rate without the remainder: 9600 gives 12, and 110 gives 1047. For 7E1,
// 0x1A is 0x02 for seven bits, 0x08 for parity and 0x10 for even. As int16_t, 38400 turns into
// -27136 and 115200 into -15872, neither of which is a known rate.
INSTANTIATE_TEST_SUITE_P(
    Table, SetLine,
    ::testing::Values(LineCase{9600, 0, 1, 7, 0, 0x1A, 12}, LineCase{9600, 4, 1, 8, 0, 0x03, 12},
                      LineCase{9600, 4, 2, 8, 0, 0x07, 12}, LineCase{110, 4, 1, 8, 0, 0x03, 1047},
                      LineCase{150, 1, 1, 8, 0, 0x0B, 768}, LineCase{19200, 3, 1, 8, 0, 0x2B, 6},
                      LineCase{1200, 2, 2, 5, 0, 0x3C, 96}, LineCase{300, 0, 1, 6, 0, 0x19, 384},
                      // refused: nothing changes
                      LineCase{int16_t(38400), 4, 1, 8, -1, 0, 0},
                      LineCase{int16_t(115200), 4, 1, 8, -1, 0, 0},
                      LineCase{9601, 4, 1, 8, -1, 0, 0}, LineCase{0, 4, 1, 8, -1, 0, 0},
                      LineCase{9600, -1, 1, 8, -1, 0, 0}, LineCase{9600, 5, 1, 8, -1, 0, 0},
                      LineCase{9600, 4, 1, 4, -1, 0, 0}, LineCase{9600, 4, 1, 9, -1, 0, 0},
                      LineCase{9600, 4, 0, 8, -1, 0, 0}, LineCase{9600, 4, 3, 8, -1, 0, 0}));

TEST_F(ComDriverTest, SetLineBeforeOpenReachesTheDeviceAtOpen) {
  const int16_t status = value_of(com().com_set_line(1, 4800, 0, 1, 7));
  ASSERT_EQ(status, 0);
  // The setting succeeded, but a closed device has not heard of it yet.
  EXPECT_TRUE(dev[1]->line_history.empty());
  com().com_open(1);
  ASSERT_EQ(dev[1]->line_history.size(), 1u);
  EXPECT_EQ(dev[1]->line.rate, 4800);
  EXPECT_EQ(dev[1]->line.lcr, 0x1A);
}

TEST_F(ComDriverTest, DeviceRefusingTheLineAtOpenIsAnOpenError) {
  int16_t status = value_of(com().com_set_line(0, 2400, 0, 2, 7));
  dev[0]->refuse_line = true;
  com().com_open(0);
  // The open gives no status here; its failure is read from com_error. 7E2 spells out the setting:
  // seven data bits, even parity, two stop bits.
  EXPECT_EQ(com().com_error(0), "Serial device port A does not accept 2400 bit/s 7E2");
  EXPECT_FALSE(dev[0]->is_open);
  status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
}

TEST_F(ComDriverTest, DeviceRefusingTheLineIsAFailure) {
  open(0);
  dev[0]->refuse_line = true;
  const int16_t status = value_of(com().com_set_line(0, 1200, 4, 1, 8));
  EXPECT_EQ(status, -1);
  // The old rate stays, so the driver goes on describing what the device really uses.
  EXPECT_EQ(com().com_line(0).rate, 9600);
}

TEST_F(ComDriverTest, ModemControlThroughOpenDtrAndClose) {
  com().com_open(0);
  // RTS 0x02 and OUT2 0x08 come on with the open. DTR adds 0x01, OUT1 adds 0x04, and taking OUT2
  // away from 0x0F leaves 0x07.
  EXPECT_EQ(reg(0, 4), 0x0A);
  EXPECT_EQ(dev[0]->mcr, 0x0A);
  com().com_set_dtr(0, 1);
  EXPECT_EQ(reg(0, 4), 0x0B);
  EXPECT_EQ(dev[0]->mcr, 0x0B);
  com().com_set_out1(0, 1);
  EXPECT_EQ(reg(0, 4), 0x0F);
  com().com_set_out2(0, 0);
  EXPECT_EQ(reg(0, 4), 0x07);
  com().com_close(0, 0);
  EXPECT_EQ(reg(0, 4), 0x00);
  EXPECT_FALSE(dev[0]->is_open);
  EXPECT_FALSE(dev[0]->closed_keeping_lines);
  EXPECT_EQ(dev[0]->mcr, 0x00);

  com().com_open(0);
  com().com_set_dtr(0, 1);
  com().com_close(0, 1);
  // Closing with 1 keeps DTR and RTS up and drops only OUT2: 0x0B becomes 0x03.
  EXPECT_EQ(reg(0, 4), 0x03);
  EXPECT_TRUE(dev[0]->closed_keeping_lines);
  EXPECT_EQ(dev[0]->mcr, 0x03);
  // DTR does not look at the open flag: the register image changes on a closed port.
  com().com_set_dtr(0, 0);
  EXPECT_EQ(reg(0, 4), 0x02);
}

TEST_F(ComDriverTest, RegisterImages) {
  open(0);
  EXPECT_EQ(reg(0, 1), 0x05);  // receive + line status interrupts
  EXPECT_EQ(reg(0, 2), 0x01);  // nothing pending
  EXPECT_EQ(reg(0, 5), 0x60);  // transmitter empty and idle
  EXPECT_EQ(reg(0, 7), 0xFF);
  dev[0]->send_after(0, "Z");
  EXPECT_EQ(reg(0, 0), 'Z');
  com().com_enable_modem_events(0, 1);
  // The modem status interrupt, 0x08, is added to 0x05. The flush that follows must not take it
  // away.
  EXPECT_EQ(reg(0, 1), 0x0D);
  com().com_flush(0);
  EXPECT_EQ(reg(0, 1), 0x0D);
  com().com_enable_modem_events(0, 0);
  EXPECT_EQ(reg(0, 1), 0x05);
  com().com_close(0, 0);
  EXPECT_EQ(reg(0, 1), 0x00);
}

TEST_F(ComDriverTest, ModemStatusAndCarrierDetect) {
  open(0);
  int16_t v = -5;
  dev[0]->set_lines(kMsrCts | kMsrDsr | kMsrDcd);
  v = com().com_read_msr(0);
  // 0xB0 is carrier 0x80, DSR 0x20 and CTS 0x10.
  EXPECT_EQ(v, 0xB0 | kMsrDeltaCts | kMsrDeltaDsr | kMsrDeltaDcd);
  v = com().com_read_msr(0);  // reading clears the change bits
  EXPECT_EQ(v, 0xB0);
  // Carrier detect goes by the level of the line, so it holds after the change bits have been
  // cleared.
  v = com().com_carrier_detect(0);
  EXPECT_EQ(v, 1);
  // CTS stays up all through and gets no change bit. The ring line rises and falls again before
  // the next read, and the value expected there has no bit for it.
  dev[0]->set_lines(kMsrCts | kMsrRi);
  dev[0]->set_lines(kMsrCts);
  v = com().com_read_msr(0);
  EXPECT_EQ(v, kMsrCts | kMsrDeltaDsr | kMsrDeltaDcd);
  v = com().com_carrier_detect(0);
  EXPECT_EQ(v, 0);
}

TEST_F(ComDriverTest, StatusByteCarriesLineErrorsAndCarrier) {
  open(0);
  dev[0]->send_after(0, "a");
  dev[0]->send_after(0, "b", 0, kLsrParity);
  // Built by count, because a literal "\0" would give an empty string.
  dev[0]->send_after(0, std::string(1, '\0'), 0, kLsrBreak | kLsrFraming);
  dev[0]->set_lines(kMsrDcd);
  dev[0]->send_after(0, "c", 0, kLsrOverrun);
  // Each status has 0x01 for a character received. Parity adds 0x04; break and framing add 0x10
  // and 0x08, giving 0x19. The last has overrun 0x02 and carrier 0x80, which is 0x83. Entries
  // received before the carrier came up do not show it.
  EXPECT_EQ(drain(0), (std::vector<int>{0x0100 | 'a', 0x0500 | 'b', 0x1900, 0x8300 | 'c'}));
}

TEST_F(ComDriverTest, FilterDropsNulXonXoffDel) {
  open(1);
  // The length 5 keeps the NUL inside the string, and "B" stands in a literal of its own so that
  // \x7F does not take it as a hex digit. Of the eight bytes, the filter drops four.
  const std::string mixed = std::string("A\0\x11\x13\x7F", 5) + "B\x12\x7E";
  com().com_set_filter(1, 1);
  dev[1]->send_after(0, mixed);
  EXPECT_EQ(count(1), 4);
  std::string got;
  for (int e : drain(1)) got += char(e & 0xFF);
  EXPECT_EQ(got, "AB\x12\x7E");
  com().com_set_filter(1, 0);
  dev[1]->send_after(0, mixed);
  EXPECT_EQ(count(1), 8);
  // Closing clears the filter.
  com().com_set_filter(1, 1);
  com().com_close(1, 0);
  open(1);
  dev[1]->send_after(0, mixed);
  EXPECT_EQ(count(1), 8);
}

TEST_F(ComDriverTest, ModemEventsSetTheEventFlagOnlyWhenEnabled) {
  open(0);
  int16_t v = -5;
  dev[0]->set_lines(kMsrDcd);
  // The change came before events were enabled, so it is not reported.
  v = com().com_take_event(0);
  EXPECT_EQ(v, 0);
  com().com_enable_modem_events(0, 1);
  EXPECT_TRUE(dev[0]->watching_modem);
  dev[0]->set_lines(0);
  EXPECT_EQ(count(0), 0);  // buffer untouched
  v = com().com_take_event(0);
  EXPECT_EQ(v, 1);
  // Taking the event clears it, so one change is reported once.
  v = com().com_take_event(0);
  EXPECT_EQ(v, 0);
  // Not open: enabling does nothing.
  com().com_enable_modem_events(1, 1);
  EXPECT_FALSE(dev[1]->watching_modem);
}

TEST_F(ComDriverTest, FlushDiscardsAndCloseKeepsTheBuffer) {
  open(0);
  dev[0]->send_after(0, "abcdef");
  com().com_flush(0);
  EXPECT_EQ(count(0), 0);
  dev[0]->send_after(0, "xy");
  EXPECT_EQ(drain(0), (std::vector<int>{0x0100 | 'x', 0x0100 | 'y'}));
  // Flush on a closed port does nothing (and open() flushes again anyway).
  com().com_flush(1);
  EXPECT_EQ(count(1), 0);
}

TEST_F(ComDriverTest, BoardChannelsAreEightAddressesApart) {
  auto board = MemoryPort::attach(rig.clock, "board channel 3");
  com().plug(0x290, board);
  com().com_set_board_base(0x280);
  com().com_select_board_channel(3);
  // Channels count from 1 and are 8 apart: 0x280 + (3 - 1) * 8 = 0x290. The selected channel
  // becomes the base of port 1.
  EXPECT_EQ(com().com_base(1), 0x290);
  EXPECT_EQ(com().com_device_name(1), "board channel 3");
  open(1);
  EXPECT_TRUE(board->is_open);
  EXPECT_FALSE(dev[1]->is_open);
  com().com_close(1, 0);
  com().com_select_board_channel(1);
  EXPECT_EQ(com().com_base(1), 0x280);
  com().com_set_base(1, int16_t(kBase1));
  EXPECT_EQ(com().com_device_name(1), "port B");
}

TEST_F(ComDriverTest, AddressWithoutDeviceIsAClearErrorAndActsClosed) {
  com().com_set_base(0, 0x3E8);
  // The message names the settings file, so that the operator knows where to add the device.
  rig.morb.settings.source = "/ship/morb.toml";
  open(0);
  EXPECT_EQ(com().com_error(0),
            "No serial device is set for I/O address 0x3E8 (port 0): add it to [ports] in "
            "/ship/morb.toml");
  int16_t status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count(0), 0);
  com().com_close(0, 0);
  EXPECT_FALSE(com().com_is_open(0));
}

TEST_F(ComDriverTest, SettingsTableIsUsedWhenNothingIsPlugged) {
  // Removes the in-memory device, so that the address is looked up in the settings.
  com().plug(kBase0, nullptr);
  rig.morb.settings.ports[kBase0] = "/nonexistent/ttyS9";
  EXPECT_EQ(com().com_device_name(0), "/nonexistent/ttyS9");
  open(0);
  EXPECT_EQ(com().com_error(0), "Serial device /nonexistent/ttyS9 does not exist");
  EXPECT_EQ(count(0), 0);
}

TEST_F(ComDriverTest, DeviceThatCanNotBeOpenedActsClosed) {
  dev[0]->open_error = "port A is in use by another program";
  open(0);
  EXPECT_EQ(com().com_error(0), "port A is in use by another program");
  int16_t status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  // A later open that works clears the error.
  com().com_close(0, 0);
  dev[0]->open_error.clear();
  open(0);
  EXPECT_EQ(com().com_error(0), "");
  status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, 0);
}

TEST_F(ComDriverTest, DeviceLostWhileOpenActsClosedAndWaitsDoNotHang) {
  open(0);
  dev[0]->send_after(0, "abc");
  // Due in half a second, but the device is gone by then, so it must not end the wait below.
  dev[0]->send_after(500000, "later");
  dev[0]->unplug();
  EXPECT_EQ(com().com_error(0), "port A was unplugged");
  // The three characters already received can no longer be read either.
  EXPECT_EQ(count(0), 0);
  int16_t status = com().com_read_char(0).status;
  EXPECT_EQ(status, -1);
  status = value_of(com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  const int64_t start = rig.clock.monotonic_us();
  int16_t n = com().com_wait_rx(0, 3000);
  EXPECT_EQ(n, 0);
  // The wait lasts its full 3000 ms, so a caller that loops on it does not spin on a lost device.
  EXPECT_EQ(rig.clock.monotonic_us() - start, 3000000);
  com().com_close(0, 0);
  EXPECT_FALSE(dev[0]->is_open);
}

TEST_F(ComDriverTest, WaitEndsWhenTheFirstCharacterArrives) {
  open(0);
  // The first character comes after 1234567 us and the others follow 1000 us apart, so the wait
  // ends with just one of them in the buffer.
  dev[0]->send_after(1234567, "xyz", 1000);
  const int64_t start = rig.clock.monotonic_us();
  int16_t n = com().com_wait_rx(0, 5000);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(rig.clock.monotonic_us() - start, 1234567);
  n = com().com_wait_rx(0, 5000);  // something waiting: no wait at all
  EXPECT_EQ(rig.clock.monotonic_us() - start, 1234567);
  com().com_flush(0);
  rig.clock.advance_ms(10);  // the other two arrive meanwhile
  // Clears the two late characters; otherwise the next wait would return at once.
  com().com_flush(0);
  n = com().com_wait_rx(0, 700);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(rig.clock.monotonic_us() - start, 1234567 + 10000 + 700000);
  // A closed port sleeps the whole time.
  n = com().com_wait_rx(1, 250);
  EXPECT_EQ(rig.clock.monotonic_us() - start, 1234567 + 10000 + 950000);
}

TEST_F(ComDriverTest, TransmitWaitAndBreak) {
  open(0);
  // A unit is 10 us, so 7 units make 70 us. The wait comes before each character, which puts the
  // writes at 70 and 140.
  com().com_set_tx_wait(0, 7);
  int16_t status = -5;
  const int64_t start = rig.clock.monotonic_us();
  status = value_of(com().com_write_char(0, 'A'));
  status = value_of(com().com_write_char(0, 'B'));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(dev[0]->written.size(), 2u);
  EXPECT_EQ(dev[0]->written[0].at_us - start, 70);
  EXPECT_EQ(dev[0]->written[1].at_us - start, 140);
  dev[0]->refuse_writes = true;
  status = value_of(com().com_write_char(0, 'C'));
  EXPECT_EQ(status, -1);

  const int64_t before_break = rig.clock.monotonic_us();
  com().com_send_break(0);
  EXPECT_EQ(dev[0]->breaks, 1);
  EXPECT_FALSE(dev[0]->break_on);
  EXPECT_EQ(rig.clock.monotonic_us() - before_break, 1000);  // 100 short-wait units
  // 0x40 is the break bit of the line control register; left set, it would hold the line in break.
  EXPECT_EQ(reg(0, 3) & 0x40, 0);
  com().com_close(0, 0);
  com().com_send_break(0);  // closed: nothing
  EXPECT_EQ(dev[0]->breaks, 1);
}

// A device that delivers from its own thread, as a tty's reader does. Each entry
// carries a 16-bit sequence number in character and status byte; the producer
// never overfills (it holds one credit per free entry, given back by the
// consumer), so every entry must come out exactly once, in order.
class ThreadDevice : public SerialDevice {
 public:
  explicit ThreadDevice(int total) : total_(total) {}
  // A std::thread that is still joinable when destroyed ends the program, so the join is made sure
  // of here too.
  ~ThreadDevice() override { close(false); }
  std::string name() const override { return "thread device"; }
  bool open(ReceiveSink& sink, std::string&) override {
    // The thread holds a reference to the driver's sink, so it has to be joined in close() before
    // that sink goes away.
    thread_ = std::thread([this, &sink] {
      for (int i = 0; i < total_; ++i) {
        room.acquire();
        // Entry 0x1234 goes out as character 0x34 with status 0x12. The status here is only half
        // of the number, not line errors.
        sink.receive(uint8_t(i & 0xFF), uint8_t(i >> 8), i);
      }
    });
    return true;
  }
  void close(bool) override {
    if (thread_.joinable()) thread_.join();
  }
  bool set_line(const LineSettings&) override { return true; }
  void set_modem_control(uint8_t) override {}
  uint8_t modem_lines() override { return 0; }
  uint8_t line_status() override { return kLsrTxEmpty; }
  bool write(uint8_t) override { return true; }
  void set_break(bool) override {}
  void watch_modem(bool) override {}
  // Starts with one credit for each place in the buffer, so the first kBufferSize entries need no
  // reader.
  std::counting_semaphore<com::kBufferSize> room{com::kBufferSize};

 private:
  int total_;
  std::thread thread_;
};

TEST(ComDriverThreads, ReaderThreadAndForegroundLoseAndRepeatNothing) {
  constexpr int kTotal = 60000;
  // The ports drop different entries when full, so both are tried.
  for (int16_t port : {int16_t(0), int16_t(1)}) {
    // A real clock, because the wait has to be ended by another thread and not by virtual time.
    SystemClock clock;
    Settings settings;
    ComDriver com(clock, settings);
    auto dev = std::make_shared<ThreadDevice>(kTotal);
    com.plug(com::kDefaultBase[port], dev);
    com.com_open(port);
    int next = 0;
    while (next < kTotal) {
      int16_t n = com.com_wait_rx(port, 1000);
      // Nothing within a second means that the arrival of an entry failed to wake the reader.
      ASSERT_GT(n, 0) << "the reader stalled at entry " << next;
      const auto [ch, status, at_us, quiet_us] = com.com_read_char(port);
      ASSERT_EQ(status << 8 | ch, next & 0xFFFF) << "port " << port;
      ++next;
      // Given back only after the entry was read; any earlier and the producer could overfill the
      // buffer and lose entries by design.
      dev->room.release();
    }
    com.com_close(port, 0);
  }
}

}  // namespace
}  // namespace morb::test
