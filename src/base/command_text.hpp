#pragma once
// Text that other programs wrote (IDs from CFGOES.CFG, report items from the
// observation files) goes into transmitter commands. A carriage return, ETX or
// another control byte in it would end or change the command on the line, so
// such bytes never pass: they go out as blanks.
#include <string>
#include <string_view>

namespace morb {

// text with every control byte (below 0x20, and DEL) replaced by a blank.
std::string command_safe(std::string_view text);

}  // namespace morb
