#pragma once
// The morb executable: options, settings, the real platform, then the driver.

namespace morb {

int run_program(int argc, char** argv);

}  // namespace morb
