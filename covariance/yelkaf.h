// YELKAF: builds the direct-access covariance file XSC1 (xsc1.h) from the
// group covariance library NEPT.COV (neptcov.h) and lists the structure of
// the file it made.  No dialogue and no banner: the fixed names "NEPT.COV"
// (unit 35) and "XSC1" (unit 16) in the working folder, the listing on the
// console (unit 6).
#pragma once

#include "core/units.h"

namespace vorn::covariance {

// The whole run, on the unit table of the run.
void YELKAF(core::Runtime& rt);

}  // namespace vorn::covariance
