// FOSTEL: formatted cross-section library -> binary cross-section file.
#include "core/program.h"

namespace vorn::library {
void FOSTEL(core::Runtime& rt);
}

int main() { return vorn::core::run_program("FOSTEL", vorn::library::FOSTEL); }
