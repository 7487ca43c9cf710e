#pragma once
// An output channel on a DOS device: the transmitter trace and the status listing.
#include <string_view>

namespace morb {

class ScreenBuffer;
class Printer;

enum class ChannelDevice { Null, Screen, Printer };

class OutputChannel {
 public:
  OutputChannel(ScreenBuffer& screen, Printer& printer) : screen_(screen), printer_(printer) {}

  void open(ChannelDevice device) { device_ = device; }
  void close() { device_ = ChannelDevice::Null; }
  ChannelDevice device() const { return device_; }

  // One record. The leading blank of a record is its carriage control ("advance
  // one line"): it is printed as a blank on both devices, so screen and paper
  // show the same columns. On the screen the record starts on a new line and is
  // written without trailing blanks; on the printer it ends with CR LF.
  void write_line(std::string_view record);

 private:
  ScreenBuffer& screen_;
  Printer& printer_;
  ChannelDevice device_ = ChannelDevice::Null;
};

}  // namespace morb
