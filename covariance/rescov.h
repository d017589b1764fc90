// RESCOV: adds a reaction's XSC1 matrix (xsc1.h), collapsed onto the coarse
// groups of the covariance program, to the reaction's coarse relative
// covariance matrix COV.
//
// The XSC1 matrix V is a relative covariance on its own groups J (boundaries
// X).  For coarse groups I and I2 with responses R(I), R(I2) (the
// flux-weighted reaction rates of the coarse groups):
//
//   COV(I,I2) += sum over J of SA(I,J) * T(J,I2) / (R(I) * R(I2)),
//   T(J,I2)    = sum over J2 of V(J,J2) * SB(I2,J2),
//
// where SA(I,J) is the reaction rate in the overlap of XSC1 group J with
// coarse group I: the sum over the fine groups K of WS(K) (the weighting
// fluence times the fine-group cross section) times the share of fine group
// K that lies in the overlap; SB the same with the second copy of WS.  So
// the result is the relative covariance of the coarse cross sections that
// V implies, each XSC1 group weighted by its reaction rate.  Every place of
// the square IFG..ILG is computed from the file's matrix; nothing is made
// symmetric.  A place whose R(I) or R(I2) is 0 is left as it is.
//
// Reals are 32-bit as in the program's shared data: each sum is stored in a
// 32-bit real after every term, each term evaluated in double.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/units.h"
#include "covariance/xsc1.h"

namespace vorn::covariance {

// What RESCOV takes of the covariance program's frame.  Group numbers are
// 1-based, as everywhere in the listings.
struct RescovFrame {
  std::span<const float> ec;   // coarse boundaries in eV, NGUSER+1
  std::span<const float> ef;   // fine boundaries in eV, at least nf+1
  int nf = 0;                  // fine groups taking part (NF)
  std::span<const float> ws;   // WS(1..NF), the first copy
  std::span<const float> ws2;  // the second copy
  std::span<const float> r;    // R(1..NGUSER), the coarse responses
  int ifg = 1;                 // the reaction's first and last coarse group
  int ilg = 0;
};

// The coarse matrix COV(I,I2), 1-based, stored row by row with a row length
// ld (the program's 100).
struct CovView {
  float* data = nullptr;
  int ld = 0;
  float& operator()(int i, int i2) const {
    return data[static_cast<size_t>(i - 1) * static_cast<size_t>(ld) + static_cast<size_t>(i2 - 1)];
  }
};

// The arithmetic: adds the collapse of m to cov for I, I2 = IFG..ILG.
void add_xsc1_collapse(const Xsc1Matrix& m, const RescovFrame& f, CovView cov);

// RESCOV for one section of a reaction (the standard material's section
// under the name "NOTKNOWN" too).  The file is used for ixsc1 = 1 only, the
// one value for which the program opens it; otherwise nothing happens.  The
// search SECRP lists its lines on the listing (unit 6); a reaction not on
// the file leaves cov unchanged; else its matrix is read once and added.
// Boundaries of the XSC1 reaction that do not ascend stop the run (a line
// on the listing, exit 1).
void RESCOV(core::Runtime& rt, int xsc1_unit, int ixsc1, int32_t mat, std::string_view name,
            const RescovFrame& f, CovView cov);

}  // namespace vorn::covariance
