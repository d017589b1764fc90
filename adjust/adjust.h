// The least-squares adjustment of KLEDON: called once by the main program
// after every input has been read and the two output files are open.
#pragma once

#include "adjust/kledon_data.h"
#include "core/units.h"

namespace vorn::adjust {

void run_adjustment(core::Runtime& rt, KledonData& d);

}  // namespace vorn::adjust
