// Cover and self-shielding factors and the exponential integrals they need.
#include "collapse/shield.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vorn::collapse {

namespace {

constexpr double kEuler = 0.57721566490153286061;
constexpr int kMaxTerms = 500;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// (1 - exp(-x))/x without the cancellation of small x.
double absorbed_fraction(double x) { return -std::expm1(-x) / x; }

// E3(x) = (exp(-x) - x E2(x))/2.
double expin3(double x) { return 0.5 * (std::exp(-x) - x * EXPIN2(x)); }

// Isotropic total factor behind a cover: the mean of E2 over the optical
// depths a..a+b, (E3(a) - E3(a+b))/b.  For a foil much thinner than the
// cover the difference of two nearly equal E3 loses every digit, so there
// the Taylor expansion about a is used, d E_n/dx = -E_(n-1):
//   E2(a) - (b/2) E1(a) + (b^2/6) exp(-a)/a,
// whose next term, (b^3/24) exp(-a)(1/a + 1/a^2), is below 1.0E-9 of the
// result wherever it is taken (b <= 1.0E-3 and b <= 1.0E-3 a).  Elsewhere
// the difference is taken as it stands: its rounding error, a few units of
// 1.0E-16 over b, stays below 1.0E-7 for every b above 1.0E-8.
double covered_foil_factor(double a, double b) {
  if (b <= 1.0E-3 * std::min(a, 1.0))
    return EXPIN2(a) - 0.5 * b * expint(1, a) + b * b / 6.0 * std::exp(-a) / a;
  return (expin3(a) - expin3(a + b)) / b;
}

}  // namespace

double expint(int n, double x) {
  if (n < 1 || x < 0.0 || (n == 1 && x == 0.0))
    throw std::invalid_argument("expint: argument outside its range");
  if (x == 0.0) return 1.0 / (n - 1);
  const int nm1 = n - 1;
  if (x > 1.0) {
    // Continued fraction (modified Lentz), converging fast above 1.
    const double tiny = std::numeric_limits<double>::min() / kEps;
    double b = x + n;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kMaxTerms; ++i) {
      const double an = -static_cast<double>(i) * (nm1 + i);
      b += 2.0;
      d = 1.0 / (an * d + b);
      c = b + an / c;
      const double del = c * d;
      h *= del;
      if (std::fabs(del - 1.0) < kEps) break;
    }
    return h * std::exp(-x);
  }
  // Power series up to 1: E_n(x) = (-x)^(n-1)/(n-1)! (psi(n) - ln x)
  //                               - sum over k != n-1 of (-x)^k/((k-n+1) k!).
  double ans = nm1 != 0 ? 1.0 / nm1 : -std::log(x) - kEuler;
  double fact = 1.0;
  for (int i = 1; i <= kMaxTerms; ++i) {
    fact *= -x / i;
    double del;
    if (i != nm1) {
      del = -fact / (i - nm1);
    } else {
      double psi = -kEuler;
      for (int k = 1; k <= nm1; ++k) psi += 1.0 / k;
      del = fact * (psi - std::log(x));
    }
    ans += del;
    if (std::fabs(del) < std::fabs(ans) * kEps) break;
  }
  return ans;
}

double EXPIN2(double x) { return expint(2, x); }

ShieldFactors SHIELD(int32_t IGEOM, float a_in, float b_in) {
  const double a = std::min(static_cast<double>(a_in), kThickCap);
  const double b = std::min(static_cast<double>(b_in), kThickCap);
  double cover = 1.0;
  double self = 1.0;
  double total = 1.0;
  if (IGEOM == 1) {
    cover = a > kThinLimit ? std::exp(-a) : 1.0 - a;
    self = b > kThinLimit ? absorbed_fraction(b) : 1.0 - b / 2.0;
    total = cover * self;
  } else if (b > kThinLimit) {
    self = 0.5 * (absorbed_fraction(b) + EXPIN2(b));
    if (a > kThinLimit) {
      cover = EXPIN2(a);
      total = covered_foil_factor(a, b);
    } else {
      total = self;
    }
  } else if (a > kThinLimit) {
    cover = EXPIN2(a);
    total = cover;
  }
  return {static_cast<float>(total), static_cast<float>(cover), static_cast<float>(self)};
}

}  // namespace vorn::collapse
