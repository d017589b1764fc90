// The work area of the least-squares adjustment, shared by its stages
// (COVAFL, EFFSIG, the passes, the output covariance and the results).
//
// Two-dimensional work arrays are stored column by column with the leading
// dimensions of the program's tables (40 for the activity matrices that
// MATINV inverts, 30 x 100 for CROSS-shaped arrays, 100 x 100 for the group
// matrices).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "adjust/kledon_data.h"

namespace vorn::adjust {

// A value that is defined only when its divisor is not zero: NaN marks it
// undefined (its listing field shows asterisks).
inline double ratio(double num, double den) { return den != 0.0 ? num / den : std::nan(""); }

// What one pass leaves behind (kept for tests and listings of the caller).
struct PassRecord {
  int iter = 0;      // ITER of the pass
  double c = 0.0;    // C of the pass
  double chi = 0.0;  // CHI of the pass (not divided by the degrees of freedom)
};

// The cross-section covariance blocks of scratch unit 35, read once in a
// run and kept: the passes (and EFFSIG) sum over them without reading the
// unit again.  Reactions whose blocks cover the same groups K0..ILG form a
// set whose values are interleaved, values[((K-K0)*N + (L-K0))*M + R] for
// the R-th of its M reactions (N = ILG - K0 + 1), so that their sums over
// the block advance together.
struct XsBlockSet {
  int K0 = 1;
  int ILG = 0;
  std::vector<int> reactions;  // 1-based activity reactions, in activity order
  std::vector<double> values;
};
struct XsBlockStore {
  bool loaded = false;
  std::vector<XsBlockSet> sets;
};

struct AdjustWork {
  // ---- built once by COVAFL from the prior ----
  std::vector<double> COVF;          // COVF(K,L), 100 x 100: absolute covariance of F0
  std::array<double, kActDim> B0{};  // activities of the normalised prior
  std::vector<double> CRCOVF;        // CRCOVF(I,K), 30 x 100: CROSS times COVF
  std::vector<double> COVAF;         // COVAF(I,J), 40 x 40: activity covariance from COVF
  XsBlockStore xs_blocks;            // unit 35, once read (by EFFSIG or the first pass)

  // ---- the passes ----
  std::vector<double> COVAI;           // inverse of the absolute activity covariance, 40 x 40
  std::vector<double> WW;              // weighting matrix, inverted in place every pass, 40 x 40
  std::array<double, kMaxGroups> F{};  // actual fluence
  std::array<double, kMaxGroups> G{};  // adjusted fluence of the pass
  std::array<double, kActDim> BF{};    // activities calculated from F
  std::array<double, kActDim> B{};     // activities calculated from G
  std::array<double, kActDim> PVEC{};
  std::array<double, kActDim> QVEC{};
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
  std::array<double, kMaxGroups> CFQ{};
  std::vector<double> COVOUT;  // covariance of the absolute adjusted fluence, 100 x 100
  std::array<double, kMaxGroups> PHIOUT{};  // absolute adjusted group fluence C*G
  std::array<double, kMaxGroups> SDPHI{};   // signed standard deviation of PHIOUT

  // ---- plot arrays (32-bit, zero beyond KG) ----
  std::array<float, kMaxBounds> plot1{};
  std::array<float, kMaxBounds> plot2{};

  // ---- final results ----
  std::array<double, kActDim> BOUT{};  // activities calculated from PHIOUT
  float CHIOUT = 0.0f;                 // output chi-square, 32-bit sum (undivided)

  AdjustWork();

  double& covf(int k, int l) { return COVF[(k - 1) + static_cast<size_t>(l - 1) * kMaxGroups]; }
  double covf(int k, int l) const {
    return COVF[(k - 1) + static_cast<size_t>(l - 1) * kMaxGroups];
  }
  double& crcovf(int i, int k) { return CRCOVF[(i - 1) + static_cast<size_t>(k - 1) * kMaxAct]; }
  double crcovf(int i, int k) const {
    return CRCOVF[(i - 1) + static_cast<size_t>(k - 1) * kMaxAct];
  }
  double& covaf(int i, int j) { return COVAF[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double covaf(int i, int j) const { return COVAF[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double& covai(int i, int j) { return COVAI[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double& ww(int i, int j) { return WW[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double ww(int i, int j) const { return WW[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double& wwred(int i, int j) { return WWRED[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double wwred(int i, int j) const { return WWRED[(i - 1) + static_cast<size_t>(j - 1) * kActDim]; }
  double& covout(int k, int l) { return COVOUT[(k - 1) + static_cast<size_t>(l - 1) * kMaxGroups]; }
  double covout(int k, int l) const {
    return COVOUT[(k - 1) + static_cast<size_t>(l - 1) * kMaxGroups];
  }
};

// Degrees of freedom of the adjustment's chi-square: the number of
// activities, less one when the normalisation factor is fitted (NGRIM = 0).
int degrees_of_freedom(const KledonData& d, int ngrim);

}  // namespace vorn::adjust
