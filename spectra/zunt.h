// The fixed 640-group energy structure of the package.
//
// 641 ascending group boundaries in MeV, from 1.0E-10 MeV to 20 MeV:
//   - 450 groups in 10 decades (1.0E-4 eV .. 1.0E6 eV), 45 groups per decade,
//     every decade using the same 45 mantissas;
//   - 190 groups of 0.1 MeV from 1 MeV to 20 MeV.
// Group K runs from EL[K-1] to EL[K] (0-based storage of the 1-based list).
#pragma once

#include <span>
#include <vector>

namespace vorn::spectra {

inline constexpr int kVornBoundaries = 641;
inline constexpr int kVornGroups = 640;

// Fills el[0..640] with the 641 boundaries in MeV as 32-bit reals.  el is the
// array as the caller declared it: it must hold at least 641 elements (a
// shorter one is a program error: std::invalid_argument); exactly 641 values
// are written and the rest of a longer array is left untouched.
void ZUNT(std::span<float> el);

// The 641 boundaries in a fresh vector.
std::vector<float> vorn_boundaries();

// The midpoint of a group, SQRT(lo*hi): product and root formed in extended
// precision and rounded once to a 32-bit real.
float group_midpoint(float lo, float hi);

// The midpoints of the groups of ascending boundaries el (el.size()-1
// values; empty for fewer than two boundaries).
std::vector<float> group_midpoints(std::span<const float> el);

}  // namespace vorn::spectra
