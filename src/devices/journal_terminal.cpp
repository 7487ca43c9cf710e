#include "devices/journal_terminal.hpp"

#include <ctime>

#include "devices/clock.hpp"
#include "devices/screen_frame.hpp"
#include "devices/terminal_text.hpp"

namespace morb {

namespace {

constexpr int kRows = ScreenBuffer::kRows;

// The shift of the screen's rows since the last presentation: the number of
// rows it scrolled up, chosen where the most rows that show something are found
// again; no shift wins a tie, so rows rewritten in place never count as a scroll.
int scrolled_rows(const std::array<std::string, kRows>& before, const std::array<std::string, kRows>& now) {
  int best = 0, best_found = -1;
  for (int shift = 0; shift < kRows; ++shift) {
    int found = 0;
    for (int r = 0; r + shift < kRows; ++r)
      if (!now[size_t(r)].empty() && now[size_t(r)] == before[size_t(r + shift)]) ++found;
    if (found > best_found) {
      best = shift;
      best_found = found;
    }
  }
  return best;
}

}  // namespace

std::string journal_stamp(int64_t utc_us) {
  const time_t s = time_t(utc_us >= 0 ? utc_us / 1000000 : (utc_us - 999999) / 1000000);
  tm t{};
  gmtime_r(&s, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ ", &t);
  return text;
}

JournalTerminal::JournalTerminal(std::FILE* out, Clock& clock, const ScreenBuffer& screen)
    : out_(out), clock_(clock), last_screen_(&screen) {}

void JournalTerminal::present(const ScreenBuffer& screen) {
  last_screen_ = &screen;
  if (presented_ && screen.change_number() == shown_change_) return;
  presented_ = true;
  shown_change_ = screen.change_number();
  const ScreenFrame frame = shown_frame(screen);
  Rows now;
  for (int r = 0; r < kRows; ++r) {
    std::string text;
    for (const Cell& cell : frame.cells[size_t(r)]) text += shown_glyph(cell.ch);
    text.erase(text.find_last_not_of(' ') + 1);
    now[size_t(r)] = std::move(text);
  }
  const int shift = scrolled_rows(shown_, now);
  for (int r = 0; r < kRows; ++r) {
    const bool old = r + shift < kRows && now[size_t(r)] == shown_[size_t(r + shift)];
    if (!old && !now[size_t(r)].empty()) line(now[size_t(r)]);
  }
  shown_ = std::move(now);
}

void JournalTerminal::line(std::string_view text) {
  const std::string out = journal_stamp(clock_.utc_us()) + shown_text(text) + "\n";
  // A journal that is gone takes nothing more; the run itself goes on.
  std::fwrite(out.data(), 1, out.size(), out_);
  std::fflush(out_);
}

Key JournalTerminal::read() {
  present(*last_screen_);
  key_given_ = false;
  return kKeyGiven;
}

bool JournalTerminal::wait_us(int64_t) {
  present(*last_screen_);
  key_given_ = true;
  return true;
}

}  // namespace morb
