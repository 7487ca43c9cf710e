#pragma once
// The shared scratch texts of the transmitter dialogues.
#include <array>
#include <cstdint>
#include <string_view>

namespace morb {

template <int N>
struct FixedText {
  static constexpr int kSize = N;
  std::array<char, N> chars;
  FixedText() { chars.fill(' '); }
  void blank() { chars.fill(' '); }
  // Copies text from 1-based position pos, cut at the end; the rest stays.
  void put(int pos, std::string_view text) {
    for (size_t i = 0; i < text.size() && pos - 1 + int(i) < N; ++i) chars[pos - 1 + i] = text[i];
  }
  std::string_view view() const { return {chars.data(), size_t(N)}; }
  // Without trailing blanks.
  std::string_view trimmed() const {
    std::string_view v = view();
    size_t end = v.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : v.substr(0, end + 1);
  }
};

// 600 characters and the count in use: coded-message text, reply buffer, load command.
struct MessageText {
  FixedText<600> text;
  int16_t position = 0;
};

// 80 characters: transmitter commands are built here and short replies land here.
using LineBuffer = FixedText<80>;

}  // namespace morb
