// Cover and self-shielding corrections of an activation foil.
//
// A foil may sit behind a cover (cadmium, boron, gadolinium, ...) that
// attenuates the neutrons before they reach it, and it may absorb enough
// neutrons itself to depress the fluence inside it.  For one fine group the
// corrections depend on two optical thicknesses,
//   a = (cover cross section) * (cover atoms per barn),
//   b = (foil cross section)  * (foil atoms per barn),
// and on the incidence of the neutrons:
//   beam (IGEOM = 1), a parallel beam falling normally on the foil:
//     cover factor exp(-a), self-shielding factor (1 - exp(-b))/b,
//     total factor their product;
//   isotropic (any other IGEOM):
//     cover factor E2(a), self-shielding factor ((1 - exp(-b))/b + E2(b))/2
//     = (1 - 2 E3(b))/(2b), total factor (E3(a) - E3(a+b))/b, which is the
//     mean of E2 over the optical depths a..a+b of the foil.
// Both thicknesses are capped at 40 (the factors no longer change there);
// thicknesses at or below 1.0E-8 count as none.  E_n is the exponential
// integral E_n(x) = integral over t from 1 to infinity of exp(-x t)/t^n.
#pragma once

#include <cstdint>

namespace vorn::collapse {

// Optical thicknesses at or below this count as no cover or no foil.
inline constexpr double kThinLimit = 1.0E-8;
// Optical thicknesses above this are taken as this.
inline constexpr double kThickCap = 40.0;

struct ShieldFactors {
  float total = 1.0f;  // what multiplies the cross section of the group
  float cover = 1.0f;  // attenuation by the cover alone
  float self = 1.0f;   // self-shielding of the foil alone
};

// The factors of one fine group, computed in 64-bit reals and rounded to
// 32-bit.  Each is good to about 1.0E-6 relative or better for every a, b,
// thin foils behind thick covers included.
ShieldFactors SHIELD(int32_t IGEOM, float a, float b);

// The exponential integral E2(x) for x > 0, to near double precision.
double EXPIN2(double x);

// The exponential integral E_n(x) for n >= 1 and x > 0 (n = 1 needs x > 0,
// larger n also take x = 0: E_n(0) = 1/(n-1)).
double expint(int n, double x);

}  // namespace vorn::collapse
