#include "driver/program.hpp"

namespace morb {

int run_program(int, char**) { return 0; }

}  // namespace morb
