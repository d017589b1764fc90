/*
 * Starts VEXOL through run_program, whose result becomes the exit code.
 */
#include "core/program.h"
#include "montecarlo/vexol.h"

int main() { return vorn::core::run_program("VEXOL", vorn::montecarlo::VEXOL); }
