// The closing stage of the adjustment, run once after the last pass: the
// output chi-square with the absolute adjusted fluence, the fluence
// covariance file (unit 34, FLUCVB layout), the adjusted fluence file
// (unit 33), the results per group, the final plot data set and FINRES.
//
// The adjusted fluence file is a fluence file with these choices: line 1
// the activity file's headline; line 2 (free-form) MODE 1 and MEV 1 (values
// per MeV, energies in MeV); line 3 (free-form) 1, KG, KG and the top
// energy, four values with no uncertainty flag; then one line per group
//   " ",3(E12.6,",  ")   lower boundary, fluence per MeV, its signed
//                        standard deviation per MeV (32-bit values).
#pragma once

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

// The closing stage and FINRES, from w.PHIOUT, w.SDPHI, w.COVOUT,
// w.WW (the inverse of the last pass) and w.WWRED.  Fills w.BOUT and
// w.CHIOUT.
void final_results(core::Runtime& rt, const KledonData& d, AdjustWork& w);

// The listing of the output fluence covariance, of the adjusted
// activities with their covariance, and of the activities and dose values
// calculated from the output fluence with their uncertainties and
// correlations.
void FINRES(core::Runtime& rt, const KledonData& d, const AdjustWork& w);

}  // namespace vorn::adjust
