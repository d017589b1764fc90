// The data that the coarse-group covariance program JURN7M keeps for the
// reaction it is working on, shared by its routines: the two group
// structures of the run with the fine-group weights, the reaction's response
// on the coarse groups, and the coarse covariance matrix being built.
//
// All energies are in eV.  Group numbers are 1-based as in the formulas:
// coarse group I runs from EC(I) to EC(I+1), fine group K from EF(K) to
// EF(K+1).  Reals are 32-bit as stored by the program; sums over pieces are
// formed in double and stored in these types.
//
// A routine that adds a contribution to the coarse matrix (the collapse of
// an evaluated covariance table, or of a group covariance matrix from
// another file) takes the groups, the response and the matrix:
//   - the fine group K's share of an energy interval [a, b] is the width of
//     [max(EF(K), a), min(EF(K+1), b)] over EF(K+1) - EF(K);
//   - the reaction rate of an interval is the sum over the fine groups of
//     WS(K) times that share (WS2 is a second copy of WS, for a routine that
//     keeps one copy per coarse group of a pair);
//   - a relative covariance of coarse groups I, I2 is an absolute covariance
//     of reaction rates divided by R(I) * R(I2), added only when both are
//     not 0.0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::covariance {

inline constexpr int kMaxCoarseGroups = 100;    // NGUSER
inline constexpr int kMaxFineBoundaries = 641;  // MPL1
inline constexpr int kMaxFineGroups = kMaxFineBoundaries - 1;

// The coarse and the fine group structure of the run and the weights.
struct Jurn7mGroups {
  int32_t NGUSER = 0;
  std::vector<float> EC;  // NGUSER + 1 coarse boundaries, eV, ascending
  int32_t MPL1 = 0;
  int32_t NF = 0;         // MPL1 - 1 fine groups
  std::vector<float> EF;  // MPL1 fine boundaries, eV, ascending
  std::vector<float> W;   // NF fine-group weights: the weighting fluence of each group
  // The fine groups that overlap coarse group I (an overlap of positive
  // width): JLOW(I) .. JHIGH(I); JLOW(I) > JHIGH(I) when none does.
  std::vector<int32_t> JLOW, JHIGH;

  float ec(int i) const { return EC[static_cast<size_t>(i - 1)]; }
  float ef(int k) const { return EF[static_cast<size_t>(k - 1)]; }
  float w(int k) const { return W[static_cast<size_t>(k - 1)]; }
  int32_t jlow(int i) const { return JLOW[static_cast<size_t>(i - 1)]; }
  int32_t jhigh(int i) const { return JHIGH[static_cast<size_t>(i - 1)]; }
};

// The response of one binary-library entry (a reaction, or the standard
// material a reaction's data are measured against) on the coarse groups.
struct Jurn7mResponse {
  std::string name;  // 8 characters: the entry's short name
  int32_t mat = 0;   // the entry's MAT and MT
  int32_t mt = 0;
  std::vector<float> sigma;  // NF fine-group cross sections (barns)
  std::vector<float> WS;     // NF: W(K) * sigma(K), the weighted cross sections
  std::vector<float> WS2;    // a second copy of WS
  std::vector<float> PHI;    // NGUSER: weighting fluence of each coarse group
  std::vector<float> R;      // NGUSER: response (weighted reaction rate)
  std::vector<float> XS;     // NGUSER: R / PHI, 0.0 where PHI is 0.0
  // First and last coarse group with a response not 0.0; no response at
  // all: IFG = NGUSER + 1, ILG = NGUSER.
  int32_t IFG = 0;
  int32_t ILG = 0;

  float sig(int k) const { return sigma[static_cast<size_t>(k - 1)]; }
  float phi(int i) const { return PHI[static_cast<size_t>(i - 1)]; }
  float r(int i) const { return R[static_cast<size_t>(i - 1)]; }
  float xs(int i) const { return XS[static_cast<size_t>(i - 1)]; }
};

// COV(100,100): the relative covariance matrix of the reaction's coarse
// cross sections, cov(XS(I), XS(J)) / (XS(I) * XS(J)).
struct CoarseCovariance {
  std::vector<float> values = std::vector<float>(kMaxCoarseGroups * kMaxCoarseGroups, 0.0f);

  float& at(int i, int j) {
    return values[static_cast<size_t>((i - 1) * kMaxCoarseGroups + (j - 1))];
  }
  float at(int i, int j) const {
    return values[static_cast<size_t>((i - 1) * kMaxCoarseGroups + (j - 1))];
  }
  void clear() { values.assign(values.size(), 0.0f); }
};

}  // namespace vorn::covariance
