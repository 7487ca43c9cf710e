#include "devices/terminal_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morb {
namespace {

using namespace std::string_literals;

// Only printable ASCII and line ends may reach the terminal.
bool terminal_safe(const std::string& text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

TEST(ShownGlyph, KeepsPrintableAsciiBlanksNulAndMarksEveryOtherByte) {
  for (int c = 0; c < 256; ++c) {
    const char ch = char(c);
    const char expected = c == 0 ? ' ' : (c >= 0x20 && c <= 0x7E) ? ch : '?';
    EXPECT_EQ(shown_glyph(ch), expected) << "byte " << c;
  }
}

TEST(ShownText, ReplacesControlBytesAndKeepsLineEnds) {
  const std::string raw = "clock \x1b]0;owned\x07 file\0 gone\r\x9b" "2J\n"s;
  EXPECT_EQ(shown_text(raw), "clock ?]0;owned? file  gone??2J\n");
}

TEST(LastScreenText, AnEscapeSequenceOrNulFromAFileNeitherReachesTheTerminalNorCutsIt) {
  ScreenBuffer screen;
  // A TESAC.DAT line as the listing puts it on the screen: a title change, a clear
  // screen and a NUL, with text after each.
  screen.write_at(3, 1, "KKXX \x1b]0;x\x07 \x1b[2J\x1b" "c 12\0" "34 5678"s, 7, 0);
  screen.write_at(24, 1, "Press any key", 7, 0);
  const std::string text = last_screen_text(screen, 0);
  EXPECT_TRUE(terminal_safe(text)) << text;
  EXPECT_EQ(text, "\n\nKKXX ?]0;x? ?[2J?c 12 34 5678\n" + std::string(20, '\n') + "Press any key\n");
}

TEST(LastScreenText, EndsAfterTheLastRowThatShowsSomething) {
  ScreenBuffer screen;
  EXPECT_EQ(last_screen_text(screen, 0), "\n");
  screen.write_at(1, 1, "top   ", 7, 0);
  screen.write_at(3, 5, std::string(1, '\0'), 7, 0);  // an unwritten cell shows blank
  EXPECT_EQ(last_screen_text(screen, 0), "top\n");
  screen.write_at(3, 1, "row 3", 7, 0);
  EXPECT_EQ(last_screen_text(screen, 0), "top\n\nrow 3\n");
}

TEST(LastScreenText, ShowsTheAskedPageNotTheDisplayedOne) {
  ScreenBuffer screen;
  screen.write_at(1, 1, "page 0", 7, 0);
  screen.set_page(1);
  screen.write_at(1, 1, "page 1", 7, 0);
  EXPECT_EQ(last_screen_text(screen, 0), "page 0\n");
  EXPECT_EQ(last_screen_text(screen, 1), "page 1\n");
}

}  // namespace
}  // namespace morb
