// The numerics of the coarse-group covariance program: the coarse groups'
// overlap with the fine groups, the fine-group weights, a reaction's
// response on the coarse groups, and the collapse of one NI-type covariance
// table of an evaluation onto the coarse groups (STRUC's integration).
//
// Nothing here reads, writes or lists: the program's routines (jurn7m.cpp,
// mf33.cpp) do that around these functions.
//
// The collapse.  An NI-type table gives the covariance of the cross section
// on the energy grid EENDF(1..NE) of the evaluation; its intervals k run
// from EENDF(k) to EENDF(k+1).  The contribution to the coarse pair (I, I2)
// is built from pieces: the part [EA, EB] of a fine group K that lies inside
// a coarse group, with the weighting fluence phi = W(K) * (EB - EA) /
// (EF(K+1) - EF(K)).  Each piece is cut by the table's intervals into parts
// [X, Y] with the shares p = (Y - X) / (EB - EA).  For a pair of pieces the
// table gives G, the sum over their parts of the term v below, and the pair
// adds a1 * G * a2 to the pair of coarse groups, where a = sigma(K) * phi
// for the relative types and a = phi for the absolute types LB 0 and 8.  The
// sum divided by R(I) * R(I2) is the relative covariance of the coarse cross
// sections:
//   LB 0, 1  F(k) p1 p2 for parts in the same interval k
//   LB 2     F(k) F(k2) p1 p2 for parts in intervals k and k2
//   LB 5     S(k, k2) p1 p2
//   LB 8     (EENDF(k+1) - EENDF(k)) F(k) p1 p2 / (Y - X) for two parts that
//            are the same part of interval k, else 0 (an uncorrelated
//            variance, larger for a narrower part: diagonal in the coarse
//            groups)
//   LB 3, 4  the parts are cut again by the intervals l of the second table
//            E2(1..LTP), with the shares q = (min(E2(l+1), Y) - max(E2(l),
//            X)) / (Y - X); LB 3 sums F(k) F2(l) q1 q2 p1 p2 with both parts
//            in the same interval l, LB 4 sums F(k) F2(l) F2(l') q1 q2 p1 p2
//            over the intervals l and l' of the two parts (F2 not 0).
// A piece that starts below the table starts at its first interval; pieces
// above the table's last energy add nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "covariance/jurn7m_frame.h"

namespace vorn::covariance {

// Limits of the covariance tables of one NI-type sub-subsection.
inline constexpr int kMaxTablePoints = 641;      // EENDF and F (and the second table)
inline constexpr int kMaxMatrixIntervals = 100;  // S holds at most 100 x 100 (LB 5)

// One NI-type table as the collapse takes it.
struct NiTable {
  int32_t LB = 0;
  int32_t NE = 0;            // energies of the first table
  std::vector<float> EENDF;  // NE energies, eV, ascending
  std::vector<float> F;      // NE values, F(k) for interval k (LB 0..4, 8)
  int32_t LTP = 1;           // energies of the second table (LB 3, 4)
  std::vector<float> E2;     // LTP energies, eV, ascending
  std::vector<float> F2;     // LTP values, F2(l) for interval l
  // LB 5: S(i, j), i, j = 1 .. NE-1, row by row ((NE-1) * (NE-1) values).
  std::vector<float> S;

  float e(int k) const { return EENDF[static_cast<size_t>(k - 1)]; }
  float f(int k) const { return F[static_cast<size_t>(k - 1)]; }
  float e2(int l) const { return E2[static_cast<size_t>(l - 1)]; }
  float f2(int l) const { return F2[static_cast<size_t>(l - 1)]; }
  float s(int i, int j) const { return S[static_cast<size_t>((i - 1) * (NE - 1) + (j - 1))]; }
};

// JLOW and JHIGH of every coarse group: the fine groups that overlap it.
void overlap_ranges(Jurn7mGroups& g);

// The coarse groups that reach below the first or above the last fine
// boundary (partly or wholly), in ascending order.
std::vector<int> groups_beyond_fine(const Jurn7mGroups& g);

// 1/E weights: W(K) = ln(EF(K+1) / EF(K)), the fluence of a 1/E spectrum in
// each fine group (any energy unit).  Boundaries must be positive.
std::vector<float> one_over_e_weights(const std::vector<float>& ef);

// Weights not above 0.0 become 1.0E-12 times the sum of all weights (summed
// as a 32-bit real).
void floor_weights(std::vector<float>& w);

// The response of a fine-group cross section on the coarse groups: PHI,
// R, XS and the range IFG..ILG (see Jurn7mResponse), WS and its copy.
Jurn7mResponse coarse_response(const Jurn7mGroups& g, const std::string& name, int32_t mat,
                               int32_t mt, std::vector<float> sigma);

// Adds the contribution of one NI-type table to COV(I, I2) and COV(I2, I)
// for the coarse groups I2 <= I of the response's range IFG..ILG.
void collapse_table(const Jurn7mGroups& g, const Jurn7mResponse& r, const NiTable& t,
                    CoarseCovariance& cov);

// The interval index of x in an ascending table T(1..n): 0 when x < T(1) or
// x >= T(n), else the k with T(k) <= x < T(k+1).
int interval_index(const std::vector<float>& t, int n, double x);

}  // namespace vorn::covariance
