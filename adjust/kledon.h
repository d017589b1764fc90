// KLEDON, the generalised least-squares adjustment program: the main
// sequence of the run (dialogue, banner, the three readers, the output
// files, the adjustment, the closing lines).
#pragma once

#include "core/units.h"

namespace vorn::adjust {

void KLEDON(core::Runtime& rt);

}  // namespace vorn::adjust
