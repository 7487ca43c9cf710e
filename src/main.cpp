#include "program/program.hpp"

int main(int argc, char** argv) { return morb::run_program(argc, argv); }
