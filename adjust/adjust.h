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
//
// Two-dimensional work arrays are stored column by column with the leading
// dimensions of the program's tables (40 for the activity matrices that
// MATINV inverts, 30 x 100 for CROSS-shaped arrays, 100 x 100 for the group
// matrices).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "adjust/kledon_data.h"
#include "core/units.h"

namespace vorn::adjust {

// What one pass leaves behind (kept for tests and listings of the caller).
struct PassRecord {
  int iter = 0;      // ITER of the pass
  double c = 0.0;    // C of the pass
  double chi = 0.0;  // CHI of the pass (not divided by the degrees of freedom)
};

struct AdjustWork {
  // ---- built once by COVAFL from the prior ----
  std::vector<double> COVF;          // COVF(K,L), 100 x 100: absolute covariance of F0
  std::array<double, ACT_DIM> B0{};  // activities of the normalised prior
  std::vector<double> CRCOVF;        // CRCOVF(I,K), 30 x 100: CROSS times COVF
  std::vector<double> COVAF;         // COVAF(I,J), 40 x 40: activity covariance from COVF

  // ---- the passes ----
  std::vector<double> COVAI;           // inverse of the absolute activity covariance, 40 x 40
  std::vector<double> WW;              // weighting matrix, inverted in place every pass, 40 x 40
  std::array<double, MAX_GROUPS> F{};  // actual fluence
  std::array<double, MAX_GROUPS> G{};  // adjusted fluence of the pass
  std::array<double, ACT_DIM> BF{};    // activities calculated from F
  std::array<double, ACT_DIM> B{};     // activities calculated from G
  std::array<double, ACT_DIM> PVEC{};
  std::array<double, ACT_DIM> QVEC{};
  double SBP = 0.0, SBQ = 0.0;
  double COUT1 = 0.0;  // normalisation factor of the first pass
  double CACT = 0.0;   // normalisation factor entering a pass
  double C = 0.0;      // normalisation factor of the pass
  double VARC = 0.0;   // variance of C (NGRIM = 0)
  double CHI = 0.0, CHIOLD = 0.0;
  int32_t NGRIM = 0, NITER = 1, ITER = 0, ITPREV = 0;
  std::vector<PassRecord> passes;

  // ---- after the last pass ----
  std::vector<double> WWRED;  // WW(-1) less the information spent on C, 40 x 40
  std::array<double, MAX_GROUPS> CFQ{};
  std::vector<double> COVOUT;  // covariance of the absolute adjusted fluence, 100 x 100
  std::array<double, MAX_GROUPS> PHIOUT{};  // absolute adjusted group fluence C*G
  std::array<double, MAX_GROUPS> SDPHI{};   // signed standard deviation of PHIOUT

  // ---- plot arrays (32-bit, zero beyond KG) ----
  std::array<float, MAX_BOUNDS> plot1{};
  std::array<float, MAX_BOUNDS> plot2{};

  // ---- final results ----
  std::array<double, ACT_DIM> BOUT{};  // activities calculated from PHIOUT
  float CHIOUT = 0.0f;                 // output chi-square, 32-bit sum (undivided)

  AdjustWork();

  double& covf(int k, int l) { return COVF[(k - 1) + static_cast<size_t>(l - 1) * MAX_GROUPS]; }
  double covf(int k, int l) const {
    return COVF[(k - 1) + static_cast<size_t>(l - 1) * MAX_GROUPS];
  }
  double& crcovf(int i, int k) { return CRCOVF[(i - 1) + static_cast<size_t>(k - 1) * MAX_ACT]; }
  double crcovf(int i, int k) const {
    return CRCOVF[(i - 1) + static_cast<size_t>(k - 1) * MAX_ACT];
  }
  double& covaf(int i, int j) { return COVAF[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double covaf(int i, int j) const { return COVAF[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double& covai(int i, int j) { return COVAI[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double& ww(int i, int j) { return WW[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double ww(int i, int j) const { return WW[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double& wwred(int i, int j) { return WWRED[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double wwred(int i, int j) const { return WWRED[(i - 1) + static_cast<size_t>(j - 1) * ACT_DIM]; }
  double& covout(int k, int l) { return COVOUT[(k - 1) + static_cast<size_t>(l - 1) * MAX_GROUPS]; }
  double covout(int k, int l) const {
    return COVOUT[(k - 1) + static_cast<size_t>(l - 1) * MAX_GROUPS];
  }
};

// Degrees of freedom of the adjustment's chi-square: the number of
// activities, less one when the normalisation factor is fitted (NGRIM = 0).
int degrees_of_freedom(const KledonData& d, int ngrim);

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
// The passes, up to the last one.
void adjust_passes(core::Runtime& rt, KledonData& d, AdjustWork& w);
// After the last pass: WWRED, COVOUT, SDPHI and PHIOUT.
void adjust_output_covariance(const KledonData& d, AdjustWork& w);

// The whole adjustment with its dialogue (NGRIM, NITER on unit 5), the
// final results and both output files.
void run_adjustment(core::Runtime& rt, KledonData& d);

}  // namespace vorn::adjust
