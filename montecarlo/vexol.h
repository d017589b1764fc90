// VEXOL, the Monte Carlo estimation of a fluence spectrum, its group
// covariance and dose values: the main sequence of the run (banner, the
// readers, the start spectrum and its normalisation, the weight matrix, the
// loop with its results, the closing line).
#pragma once

#include "core/units.h"

namespace vorn::montecarlo {

void VEXOL(core::Runtime& rt);

}  // namespace vorn::montecarlo
