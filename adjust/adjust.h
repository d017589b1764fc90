// The least-squares adjustment of KLEDON: called once by the main program
// after every input has been read and the two output files are open.
//
// The adjustment fits the normalised prior fluence F0 to the measured
// activities ACT with the full covariances of the activities, of the prior
// fluence and of the cross sections, together with a normalisation factor C
// between the activities and the normalised fluence.  NGRIM chooses how C
// is treated:
//   0  C is fitted in every pass and the passes are iterated (non-linear);
//   1  C = 1.0 (activities and prior fluence at the same power level);
//   2  C is computed once from the prior (any other value behaves so too).
// Every pass is the generalised least-squares solution linearised at the
// actual fluence F and factor CACT.  After the last pass the covariance of
// the absolute adjusted fluence C*G is formed and the results are written.
// The work area AdjustWork is in adjust/work.h.
#pragma once

#include <array>

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

// Checks of the inputs that the adjustment cannot work with: a measured
// activity of 0, or an activity reaction whose activity calculated from the
// prior fluence is 0 (every ratio to it is undefined).  A message on the
// listing and exit 1.  The main program calls it after the readers, before
// it asks for the output file names; run_adjustment makes it again first.
void check_adjustment_inputs(core::Runtime& rt, const KledonData& d);

// The stopping rule of the passes: the relative change of chi-square
// between two passes below 1.0E-4.  A previous chi-square of 0 has converged
// when the new one is 0 too, otherwise not.
bool chi_converged(double chi, double chiold);

// ---- the stages of the adjustment, callable one by one ----

// Start steps 1 to 6: COVAFL, the reaction events of the prior, F = F0,
// EFFSIG, COVA made absolute, COVAI inverted.
void adjust_start(core::Runtime& rt, KledonData& d, AdjustWork& w);
// Start step 8: COUT1 and CACT for the mode ngrim (NGRIM is set).
void adjust_normalisation(const KledonData& d, AdjustWork& w, int ngrim);
// Start step 9 without the dialogue: NITER (a value below 1 is taken as 1
// with a listing line).
void adjust_set_iterations(core::Runtime& rt, AdjustWork& w, int niter);
// What one pass works out besides the work area, for its listing.
struct PassResult {
  enum class Fault { None, Singular, NoWeight };
  Fault fault = Fault::None;  // Singular: WW cannot be inverted; NoWeight: SBQ = 0
  int iter = 0;
  double c = 0.0;                              // C of the pass
  double chi = 0.0;                            // CHI (not divided by the degrees of freedom)
  double chidof = 0.0;                         // CHI per degree of freedom, as listed
  double sdc = 0.0;                            // standard deviation of C (NGRIM = 0), as listed
  double sdc_pct = 0.0;                        // the same in per cent of C
  std::array<double, kActDim> calc{}, diff{};  // C*B(I) and its difference in per cent
};

// One pass, without input or output: inverts w.WW (from WWMAT), solves for
// C and the adjusted fluence G, computes B and CHI and the plot values, and
// makes G, B and C the actual values of the next pass.
PassResult adjust_pass(const KledonData& d, AdjustWork& w);
// The listing of a pass after its solution.
void list_pass(core::Runtime& rt, const KledonData& d, const AdjustWork& w, const PassResult& r);
// The passes, up to the last one: WWMAT, adjust_pass, its listing and plot
// data sets, the stopping rule.
void adjust_passes(core::Runtime& rt, KledonData& d, AdjustWork& w);
// After the last pass: WWRED, COVOUT, SDPHI and PHIOUT.
void adjust_output_covariance(const KledonData& d, AdjustWork& w);

// The whole adjustment with its dialogue (NGRIM, NITER on unit 5), the
// final results and both output files.
void run_adjustment(core::Runtime& rt, KledonData& d);

}  // namespace vorn::adjust
