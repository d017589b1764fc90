// The weighting matrix of the adjustment: the covariance of the activities
// against which the measured activities are weighed.
//
// COVAFL runs once, first thing in the adjustment.  It turns the relative
// covariance R of the prior fluence (scratch unit 36, one row per group)
// into the absolute covariance COVF(K,L) = F0(K)*R(K,L)*F0(L) of the
// normalised prior, and computes
//   B0(I)       = SUM_K CROSS(I,K)*F0(K)          activities of the prior,
//   CRCOVF(I,K) = SUM_L CROSS(I,L)*COVF(K,L),
//   COVAF(I,J)  = SUM_K CRCOVF(I,K)*CROSS(J,K)    their covariance from COVF,
// its sums in extended precision.  It lists COVAF.
//
// WWMAT runs in every pass: with the absolute activity covariance COVA,
// the actual fluence F and the actual normalisation factor CACT,
//   WW(I,J) = COVA(I,J) + CACT**2 * (COVAF(I,J) + XS(I,J)),
// where XS is the diagonal cross-section part SUM_KL COVS_I(K,L)*F(L)*F(K)
// of reaction I's own cross-section covariance block (scratch unit 35),
// summed in a 32-bit real, the terms K by K and L by L within K.  Unit 35 is
// read once, the first time it is needed, and its blocks kept in memory
// (AdjustWork::xs_blocks).  The matrices are listed in the first and in the
// last pass.
#pragma once

#include <span>
#include <vector>

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

void COVAFL(core::Runtime& rt, const KledonData& d, AdjustWork& w);

// Reads the blocks of scratch unit 35 (from its start) into w.xs_blocks,
// unless they are there already.
void load_xs_blocks(core::Runtime& rt, const KledonData& d, AdjustWork& w);
// The cross-section part of WW from the blocks of w.xs_blocks, with the
// actual fluence w.F: for each activity reaction I the sum over its own
// block, in a 32-bit real (1-based).
std::vector<float> ww_xs_part(const KledonData& d, const AdjustWork& w);
// WW from COVA, COVAF, the cross-section part xs (empty: none) and cact,
// without input or output.
void ww_matrix(const KledonData& d, AdjustWork& w, std::span<const float> xs, double cact);

// Fills w.WW (leading dimension 40) for the pass iter of niter, from w.F,
// w.BF and the factor cact, and lists it in the first and the last pass.
void WWMAT(core::Runtime& rt, const KledonData& d, AdjustWork& w, int icovc, double cact, int iter,
           int niter);

}  // namespace vorn::adjust
