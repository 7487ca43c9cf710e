#include "goes/goes_query_status.hpp"

#include <cctype>
#include <string>
#include <string_view>

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/transmitter.hpp"

namespace morb {

namespace {

// "<name> transmitter software selected.", without saying "transmitter" twice
// when the name already ends with that word (as the default name does).
std::string selected_line(std::string_view stored_name) {
  constexpr std::string_view kWord = "transmitter";
  const std::string_view name = trim_right(stored_name);
  bool ends_with_word = name.size() >= kWord.size();
  for (size_t i = 0; ends_with_word && i < kWord.size(); ++i)
    ends_with_word = std::tolower(static_cast<unsigned char>(name[name.size() - kWord.size() + i])) == kWord[i];
  if (ends_with_word && name.size() > kWord.size())
    ends_with_word = !std::isalpha(static_cast<unsigned char>(name[name.size() - kWord.size() - 1]));
  return " " + std::string(name) + (ends_with_word ? "" : " transmitter") +
         " software selected.  Getting complete status.";
}

}  // namespace

Status goes_query_status(TransmitterLink& link, int16_t& clock_difference) {
  if (link.system.gps_enabled() && link.gps_clock != nullptr) link.gps_clock->set_clock_quietly();
  show_banner(link.console);
  link.console.listing.write_line(selected_line(link.goes.name));
  link.console.listing.write_line("");

  BufferRoom room;
  const bool read = ok(transmitter_of(link).read_status(link, room, clock_difference));
  link.goes.status_read = read;
  if (read) apply_buffer_room(link.goes, room.bathy, room.met);
  if (link.com().com_is_open(link.goes.port)) link.com().com_close(link.goes.port, 0);
  return read ? Status::kOk : Status::kFailed;
}

}  // namespace morb
