// morb-config: creates, shows, changes and checks a MORB station directory.
#include <iostream>

#include "commands.hpp"

int main(int argc, char** argv) {
  return morb::config::run(morb::config::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
