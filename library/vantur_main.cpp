// VANTUR: the 640-group cross-section library from an ENDF-6 dosimetry tape.
#include "core/program.h"
#include "library/vantur.h"

int main() { return vorn::core::run_program("VANTUR", vorn::library::VANTUR); }
