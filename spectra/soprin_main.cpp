// SOPRIN: writes a reference neutron spectrum as a 640-group fluence file.
#include "core/program.h"
#include "spectra/soprin.h"

int main() { return vorn::core::run_program("SOPRIN", vorn::spectra::SOPRIN); }
