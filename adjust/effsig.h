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
// The numbers are worked out apart from their listing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "adjust/kledon_data.h"
#include "adjust/work.h"
#include "core/units.h"

namespace vorn::adjust {

inline constexpr int kEffsigLd = kMaxAct;  // leading dimension of EFFSIG's matrices

// What EFFSIG computes.  Vectors are 1-based (element 0 unused); matrices
// are stored column by column with the leading dimension kEffsigLd.  A
// value that the input leaves undefined is not a number.
struct EffsigResult {
  int iref = 0;              // the reference in the dose list; 0: none, nothing more computed
  std::string ref;           // its name, 8 characters
  bool defined = false;      // the rates of the reference and of every activity are not 0
  double sd0 = 0.0;          // rate of the reference with the prior
  std::vector<double> rate;  // R(I): activities of the prior
  std::vector<double> sig;   // SIGEFF(I)
  // Relative covariance of SIGEFF: the cross-section part (diagonal), the
  // fluence part and their sum.
  std::vector<double> xs_part, fluence_part, total;
  std::vector<double> damage;                    // ACT(I)/SIGEFF(I)
  std::vector<double> damage_pct;                // its uncertainty in per cent
  std::vector<double> damage_cov;                // relative covariance of the damage parameters
  bool inverted = true;                          // the weights of the mean could be inverted
  double mean = 0.0, mean_pct = 0.0, chi = 0.0;  // weighted mean, its uncertainty, chi per dof
};

// The reference and the prior's rates and effective cross sections.
EffsigResult effsig_rates(const KledonData& d);

// The sums SUM_LM F0(L)*F0(M)*COVS_I(L,M) of each reaction's own
// cross-section covariance block, from the blocks of scratch unit 35 kept in
// w.xs_blocks (covafl.h: load_xs_blocks), 1-based.
std::vector<double> effsig_xs_sums(const KledonData& d, const AdjustWork& w);

// The covariances of SIGEFF (xs_sums empty: no cross-section part), the
// damage parameters and their weighted mean, into e.
void effsig_covariances(const KledonData& d, const AdjustWork& w, std::span<const double> xs_sums,
                        EffsigResult& e);

// The listing: the heading (or the line that nothing is calculated) comes
// before the scratch file is read, the rest after.
void list_effsig_head(core::Runtime& rt, const EffsigResult& e);
void list_effsig(core::Runtime& rt, const KledonData& d, const EffsigResult& e);

// All of it.  Works on the relative COVA (it runs before the adjustment
// makes COVA absolute) and on w.COVF from COVAFL.  Reads scratch unit 35
// into w.xs_blocks when d.ICOVC is not 0.
void EFFSIG(core::Runtime& rt, const KledonData& d, AdjustWork& w);

}  // namespace vorn::adjust
