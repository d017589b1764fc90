#include "adjust/adjust.h"

#include "core/errors.h"

namespace vorn::adjust {

// Not built yet: the inputs are read and listed, the output files are open;
// say so and stop.
void run_adjustment(core::Runtime& rt, KledonData& /*d*/) {
  rt.write_line(UNIT_LISTING, " ADJUSTMENT NOT BUILT YET: RUN STOPS AFTER THE INPUTS");
  throw core::DataStop(core::EXIT_DATA, "ADJUSTMENT NOT BUILT YET");
}

}  // namespace vorn::adjust
