// SOPRIN: reference neutron spectra on the 640-group structure, written as
// fluence files (and two plot data sets).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/units.h"

namespace vorn::spectra {

inline constexpr int kSoprinOutputUnit = 15;

// The 80-character headline of the output file for a choice of spectrum.
std::string soprin_headline(int32_t mflux);

// The spectrum per MeV, not normalised, at the group midpoints e (MeV):
// 1 Watt U-235, 0 the built-in test spectrum (thermal Maxwellian, 1/E,
// fission shape; needs the 640 midpoints of the structure), 2 NBS uranium,
// every other value NBS californium.  Evaluated in double, stored as float.
std::vector<float> soprin_spectrum(int32_t mflux, std::span<const float> e);

// The NBS correction factor C(E) (uranium set when uranium, else
// californium), in double.
double nbs_correction(bool uranium, float e);

// Scales flux so that the sum of flux*(el[i+1]-el[i]) is 1000, the sum
// being accumulated in a 32-bit real.
void soprin_normalise(std::span<float> flux, std::span<const float> el);

// The program's body.
void SOPRIN(core::Runtime& rt);

}  // namespace vorn::spectra
