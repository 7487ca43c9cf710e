#pragma once
// The screen and prompt primitives every dialogue is built from.
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/operator_io.hpp"
#include "devices/status.hpp"

namespace morb {

struct Console;

// Input kinds of field_edit.
namespace field_kind {
constexpr int kReal = 0;
constexpr int kText = 1;
constexpr int kDigits = 2;
constexpr int kDigitsPlus = 3;  // digits, "+" also ends the field
}  // namespace field_kind

// ESC hints of show_esc_hint.
namespace esc_hint {
constexpr int kAbort = 1;
constexpr int kSkipCalculation = 2;
constexpr int kExit = 3;
constexpr int kSkipInput = 4;
}  // namespace esc_hint

inline constexpr std::string_view kHitAnyKey = "Hit any key to continue>";

std::string_view trim_right(std::string_view text);
bool is_blank(std::string_view text);

void show_banner(Console& con);
void show_title(Console& con, std::string_view text);
void write_centred(Console& con, std::string_view text, int width);
void beep(Console& con);
void show_message(Console& con, std::string_view text, int new_lines, int beeps);
// Y or N, confirmed with Enter. Without an operator (Console::unattended) the
// question is answered unattended_answer at once, the answer shown after it:
// whatever sends or destroys is never done unasked, so no is the usual answer.
bool ask_yes_no(Console& con, std::string_view question, bool unattended_answer = false);
// Waits for one key with the GMT clock running and the screen blanking.
Key get_key(Console& con);
// True when ESC was among the keys typed; with wait set, first asks for a key.
bool check_escape(Console& con, bool wait);
void flush_keys(Console& con);
void field_prompt(Console& con, int row, std::string_view value, std::string_view prompt);
// The results of field_edit.
namespace field_edit_status {
constexpr Status kEntered = Status::kOk;      // Enter (or "+" in a kDigitsPlus field)
constexpr Status kAbandoned = status_of(1);  // ESC or F10: the field is left blank
}  // namespace field_edit_status
// Edits text (its length is the field width): kEntered or kAbandoned.
Status field_edit(Console& con, int row, int col, int kind, std::string& text);
void clear_box(Console& con, int top, int left, int bottom, int right);
void show_esc_hint(Console& con, int hint);
void clear_esc_hint(Console& con);
// The clock at row 1, column 61, redrawn when its second changes.
void show_clock(Console& con);

}  // namespace morb
