// FOSTEL: formatted cross-section library -> binary cross-section file.
#include "core/program.h"
#include "library/fostel.h"

int main() { return vorn::core::run_program("FOSTEL", vorn::library::FOSTEL); }
