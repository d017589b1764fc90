// The 640-group structure.
#include "spectra/zunt.h"

#include <cmath>
#include <stdexcept>

namespace vorn::spectra {

namespace {

// The 45 mantissas of every decade below 1 MeV, as 32-bit reals.  The 46th
// boundary of a decade is the first of the next (mantissa 1.0 again).
constexpr float kMantissa[45] = {1.0f,  1.05f, 1.1f,  1.15f, 1.2f,  1.275f, 1.35f, 1.425f, 1.5f,  //
                                 1.6f,  1.7f,  1.8f,  1.9f,  2.0f,  2.1f,   2.2f,  2.3f,   2.4f,  //
                                 2.55f, 2.7f,  2.8f,  3.0f,  3.2f,  3.4f,   3.6f,  3.8f,   4.0f,  //
                                 4.25f, 4.5f,  4.75f, 5.0f,  5.25f, 5.5f,   5.75f, 6.0f,   6.3f,  //
                                 6.6f,  6.9f,  7.2f,  7.6f,  8.0f,  8.4f,   8.8f,  9.2f,   9.6f};

constexpr int kDecades = 10;
constexpr int kPerDecade = 45;

// 10 raised to an integer power, in extended precision (a negative power as
// the reciprocal of the positive one, as the run time forms x**(-k)).
long double decade_factor(int power) {
  long double p = 1.0L;
  for (int i = 0; i < std::abs(power); ++i) p *= 10.0L;
  return power < 0 ? 1.0L / p : p;
}

}  // namespace

void ZUNT(std::span<float> el) {
  if (el.size() < static_cast<size_t>(kVornBoundaries))
    throw std::invalid_argument("ZUNT: boundary array shorter than 641");
  // Boundaries in eV first.
  for (int k = 1; k <= kDecades; ++k) {
    const long double f = decade_factor(k - 5);  // 1.0E-4 .. 1.0E5
    for (int j = 1; j <= kPerDecade; ++j)
      el[kPerDecade * (k - 1) + j - 1] = static_cast<float>(kMantissa[j - 1] * f);
  }
  el[450] = 1.0E6f;
  // 0.1 MeV steps up to 20 MeV: every value of this ramp is exact in 32 bits.
  for (int i = 452; i <= kVornBoundaries; ++i) el[i - 1] = el[i - 2] + 1.0E5f;
  // To MeV.
  const float to_mev = 1.0E-6f;
  for (int i = 0; i < kVornBoundaries; ++i) el[i] = el[i] * to_mev;
}

std::vector<float> vorn_boundaries() {
  std::vector<float> el(kVornBoundaries);
  ZUNT(el);
  return el;
}

float group_midpoint(float lo, float hi) {
  return static_cast<float>(std::sqrt(static_cast<long double>(lo) * static_cast<long double>(hi)));
}

std::vector<float> group_midpoints(std::span<const float> el) {
  std::vector<float> e;
  if (el.size() < 2) return e;
  e.reserve(el.size() - 1);
  for (size_t i = 0; i + 1 < el.size(); ++i) e.push_back(group_midpoint(el[i], el[i + 1]));
  return e;
}

}  // namespace vorn::spectra
