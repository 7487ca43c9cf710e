#include "program/morb.hpp"

#include <cctype>

#include "console/prompts.hpp"
#include "program/startup.hpp"

namespace morb {

namespace {

// Kind 1-5 names: the file name written directly after the directory text.
std::optional<std::string> kind_file_name(const Morb& m, int16_t kind) {
  std::string data_dir(trim_right(m.xbtmet.data_dir));
  switch (kind) {
    case file_kind::kProbeDir:
      return data_dir + "PROBE.DIR";
    case file_kind::kDropFile:
      return data_dir + drop_file_name(m.drop);
    case file_kind::kMetDat:
      return data_dir + "MET.DAT";
    case file_kind::kTesacDat:
      return data_dir + "TESAC.DAT";
    default: {
      // ASCII.MOR belongs to the state without a transmitter.
      if (m.goes.transmitter_state != kNoTransmitter) return std::nullopt;
      std::string ascii_dir(trim_right(m.xbtmet.ascii_dir));
      if (ascii_dir.empty())
        ascii_dir = std::string(1, char(std::toupper(static_cast<unsigned char>(m.install_drive)))) + ":\\";
      return ascii_dir + "ASCII.MOR";
    }
  }
}

}  // namespace

Morb::Morb(Platform& platform, Settings settings_in)
    : pf(platform),
      settings(std::move(settings_in)),
      files{console, pf.paths, pf.shell, [this](int16_t kind) { return kind_file_name(*this, kind); },
            [this] {
              // Ending from the error dialog: the report mode is switched off on the way out.
              system.set_report_mode(false);
              write_system_config(*this);
            }} {}

}  // namespace morb
