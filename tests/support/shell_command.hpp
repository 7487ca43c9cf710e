#pragma once
// Shell command lines for tests that drive other programs.
#include <string>

namespace morb::test {

// s as one shell word, in single quotes.
std::string shell_quote(const std::string& s);
// Runs command_line with /bin/sh; what it writes on stdout.
std::string command_output(const std::string& command_line);

}  // namespace morb::test
