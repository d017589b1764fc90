// Coarse group structures and the collapse of fine-group histograms onto
// them.
//
// A coarse structure is KG groups given by KG+1 ascending boundaries ESAIL
// in MeV (ESAIL(K) the lower boundary of group K).  BRANOK makes it in one
// of four ways, chosen by MMODE:
//   1  the energies of a fluence file (file 18): its lower boundaries and
//      its top energy;
//   2  groups of equal fluence: every coarse group holds the share 1/KG of
//      the integral of the fine fluence;
//   3  groups of equal response: the same with the fluence times a
//      weighting function H(E) (a dose conversion factor, say) that is one
//      of the reactions of the cross-section file;
//   4  intervals typed at the console, each divided into NUMBER groups of
//      equal width (LIN = 0) or equal lethargy (LIN = 1).
// EQUGRP places the boundaries of 2 and 3; COLLAP integrates a histogram
// given per MeV on the fine groups over each coarse group.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "collapse/branok_data.h"
#include "core/units.h"

namespace vorn::collapse {

// ---------------------------------------------------------------- numerics

// Y(K), K = 1..KG: the integral over coarse group K of the histogram that is
// X(J) per MeV on fine group J (boundaries E, MPL1 of them; X has MPL1-1
// values).  Parts of a coarse group outside E(1)..E(MPL1) contribute
// nothing.  The overlaps are summed in double, Y stored in 32 bits.  One
// forward pass: a cursor carries the fine group that holds the upper
// boundary of one coarse group over to the next.
std::vector<float> COLLAP(std::span<const float> E, std::span<const float> X,
                          std::span<const float> ESAIL);

struct EqugrpResult {
  std::vector<float> ESAIL;  // KG+1 boundaries; ESAIL(KG+1) = E(MPL1)
  int32_t MI = 0;            // boundaries placed, ESAIL(1) included
  double STEP = 0.0;         // 1/KG, the share of each coarse group
  double SUM = 0.0;          // share left over above the last boundary placed
  double TOTAL = 0.0;        // integral of W over the fine structure
};

// Places KG+1 boundaries so that every coarse group holds the share 1/KG of
// the integral of W (per MeV on the fine groups), interpolating linearly in
// energy inside a fine group.  ESAIL(1) = E(1), ESAIL(KG+1) = E(MPL1); at
// most KG+1 boundaries are placed.  The caller checks TOTAL > 0 (without
// weight nothing is placed) and MI >= KG (every inner boundary placed).
EqugrpResult EQUGRP(std::span<const float> E, std::span<const float> W, int32_t KG);

// One interval of MMODE 4: the NUMBER+1 boundaries from E1 to E2, equal in
// energy (LIN = 0) or in lethargy (LIN = 1), written to ESAIL(P+1..P+NUMBER+1)
// (1-based; ESAIL grows as needed).  The first one falls on the last of the
// interval before and writes the same value again; the last one is E2.
void add_interval(std::vector<float>& ESAIL, int32_t P, float E1, float E2, int32_t NUMBER,
                  int32_t LIN);

// What is wrong with an interval, or "" when it can be divided: at least one
// group, LIN 0 or 1, E2 above E1, and E1 above 0 for logarithmic division.
std::string interval_fault(float E1, float E2, int32_t NUMBER, int32_t LIN);

// The 1/E weighting spectrum on the fine groups: g(J) = LN(E(J+1)/E(J))/dE(J),
// 1/E averaged over the group, normalised so that the values per MeV sum to
// 1 (not their integral).  Needs E(1) > 0.
std::vector<float> inverse_e_weights(std::span<const float> E);

// The shielding of one reaction: which cover of the file it sits behind
// and whether its foil shields itself.
struct ReactionShielding {
  int32_t IGEOM = 0;
  const std::vector<float>* cover_xs = nullptr;  // the cover's fine cross sections, or none
  float COVTHK = 0.0f;
  float FOLTHK = 0.0f;
  bool self_shielded = false;  // |FOLTHK| > 1.0E-20
  bool any() const { return cover_xs != nullptr || self_shielded; }
};

// One reaction weighted, shielded and collapsed (32-bit values, sums of the
// fine groups in 32 bits as well).
struct ReactionCollapse {
  float U = 0.0f;        // unshielded rate, sum of dE sigma phi
  float T = 0.0f;        // shielded rate, sum of dE P
  float V = 0.0f;        // fluence, sum of dE phi
  std::vector<float> F;  // total shielding factor per fine group (1 without shielding)
  std::vector<float> P;  // reaction density per MeV, sigma phi F
  std::vector<float> R;  // its integral over each coarse group
  std::vector<float> S;  // coarse cross sections R/PHIC, 0 where PHIC = 0
  double Tc = 0.0;       // sum of R
  double Vc = 0.0;       // sum of PHIC
  int32_t K1 = 0;        // first coarse group with S > 0 (1-based), 0 when none
};

// sigma: the M fine cross sections as read; phi the weighting per MeV;
// PHIC the coarse group fluences (COLLAP of phi on ESAIL).
ReactionCollapse collapse_reaction(std::span<const float> E, std::span<const float> phi,
                                   std::span<const float> sigma, std::span<const float> ESAIL,
                                   std::span<const float> PHIC, const ReactionShielding& shielding);

// ---------------------------------------------------------------- the program's step

// Builds KG and ESAIL from MMODE, with its dialogue and listing lines; every
// path leaves unit 15 rewound.  Stops (exit 1) when no weight is found for
// MMODE 2 or 3, when an interval cannot be divided, or when the boundaries
// do not ascend strictly; a number of groups outside 1..100 is an error of
// input (exit 2).
void build_coarse_structure(core::Runtime& rt, BranokData& d);

}  // namespace vorn::collapse
