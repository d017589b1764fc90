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

#include <array>
#include <vector>

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

// What the closing stage works out before it lists and writes.
struct FinalResults {
  std::array<double, kActDim> bout{};  // activities calculated from PHIOUT
  float chiout = 0.0f;                 // output chi-square, 32-bit sum (undivided)
  int dof = 0;                         // its degrees of freedom
  double chidof = 0.0;                 // per degree of freedom, as listed
  float norm = 0.0f;                   // sum of PHIOUT, 32-bit
  // Per group: the fluence per MeV and its signed standard deviation per MeV
  // (32-bit, zero beyond KG), the uncertainty in per cent and the fluence
  // per unit lethargy as listed.
  std::array<float, kMaxBounds> per_mev{}, sd_per_mev{};
  std::array<double, kMaxGroups> pct{}, per_lethargy{};
};
FinalResults final_compute(const KledonData& d, const AdjustWork& w);

// The closing stage and FINRES, from w.PHIOUT, w.SDPHI, w.COVOUT,
// w.WW (the inverse of the last pass) and w.WWRED.  Fills w.BOUT,
// w.CHIOUT and the plot arrays.
void final_results(core::Runtime& rt, const KledonData& d, AdjustWork& w);

// What FINRES lists, 1-based vectors.  A value the input leaves undefined
// is not a number (and lists as asterisks).
struct FinresResult {
  std::vector<double> sdf;            // standard deviations of the output fluence
  std::vector<double> pct_fluence;    // the same in per cent of PHIOUT
  std::vector<double> covadj;         // covariance of the adjusted activities, 40 x 40
  std::vector<double> pct_adjusted;   // their standard deviations in per cent of BOUT
  int nt = 0;                         // activity and dose reactions
  std::vector<double> resp, sdr, pr;  // responses to the output fluence, sd, sd in per cent
  std::vector<int> icr;               // their correlation codes, (nt + 1) x (nt + 1), row by row
};
FinresResult finres_compute(const KledonData& d, const AdjustWork& w);

// The listing of the output fluence covariance, of the adjusted
// activities with their covariance, and of the activities and dose values
// calculated from the output fluence with their uncertainties and
// correlations.
void list_finres(core::Runtime& rt, const KledonData& d, const AdjustWork& w,
                 const FinresResult& r);
void FINRES(core::Runtime& rt, const KledonData& d, const AdjustWork& w);

}  // namespace vorn::adjust
