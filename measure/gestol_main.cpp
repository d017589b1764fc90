// GESTOL: converts a measurement data file into the input files of the
// solving programs.
#include "core/program.h"
#include "measure/gestol.h"

int main() { return vorn::core::run_program("GESTOL", vorn::measure::GESTOL); }
