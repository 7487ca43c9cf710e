#include "console/output_channel.hpp"

#include "devices/printer.hpp"
#include "devices/screen_buffer.hpp"

namespace morb {

void OutputChannel::write_line(std::string_view record) {
  size_t end = record.find_last_not_of(' ');
  std::string_view text = end == std::string_view::npos ? std::string_view{} : record.substr(0, end + 1);
  switch (device_) {
    case ChannelDevice::Null:
      break;
    case ChannelDevice::Screen:
      screen_.new_line();
      screen_.write_plain(text);
      break;
    case ChannelDevice::Printer:
      for (char c : text) printer_.put(c);
      printer_.put('\r');
      printer_.put('\n');
      break;
  }
}

}  // namespace morb
