// Effective cross sections and damage parameters of the prior fluence.
//
// With the normalised prior F0, before any adjustment: for each activity
// reaction I the effective cross section relative to a reference reaction D
// of the dose/reference list,
//   SIGEFF(I) = SUM_K CROSS(I,K)*F0(K) / SUM_K CROSSD(D,K)*F0(K),
// its relative covariance from the prior fluence covariance COVF and (only
// its diagonal) from the cross-section covariance blocks, the damage
// parameters ACT(I)/SIGEFF(I) with their covariance (activities and
// effective cross sections independent), their weighted mean and the
// chi-square of that mean per degree of freedom (KA - 1, a fitted mean).
// Everything is listed; nothing is returned.
#pragma once

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

// Works on the relative COVA (it runs before the adjustment makes COVA
// absolute) and on w.COVF from COVAFL.  Reads scratch unit 35 when
// d.ICOVC is not 0.
void EFFSIG(core::Runtime& rt, const KledonData& d, const AdjustWork& w);

}  // namespace vorn::adjust
