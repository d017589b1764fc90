// Cover and self-shielding factors against the exponential integrals summed
// here by their own series in long double: the closed forms of beam and
// isotropic incidence, thin foils behind covers (where the difference of two
// E3 cancels), the cap at an optical thickness of 40, and E2 itself over
// 0 < x <= 80.
#include "collapse/shield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorn::collapse {
namespace {

using ld = long double;

constexpr ld kEuler = 0.577215664901532860606512090082402431L;

// E1 by its power series, E1(x) = -gamma - ln x - sum (-x)^k/(k k!): in long
// double good to about 1E-11 relative up to x = 10.
ld e1_series(ld x) {
  ld sum = 0.0L, term = 1.0L;
  for (int k = 1; k < 400; ++k) {
    term *= -x / k;
    const ld add = term / k;
    sum += add;
    if (std::fabs(add) < 1.0E-24L * std::fabs(sum)) break;
  }
  return -kEuler - std::log(x) - sum;
}
ld e2_series(ld x) { return std::exp(-x) - x * e1_series(x); }
ld e3_series(ld x) { return 0.5L * (std::exp(-x) - x * e2_series(x)); }

// E2 by its asymptotic series, exp(-x)/x sum (-1)^k (k+1)!/x^k, summed to
// its smallest term: good to about 1E-15 from x = 40 on.
ld e2_asymptotic(ld x) {
  ld sum = 0.0L, term = 1.0L;
  for (int k = 0; k < 200; ++k) {
    sum += term;
    const ld next = -term * (k + 2) / x;
    if (std::fabs(next) >= std::fabs(term)) break;
    term = next;
  }
  return std::exp(-x) / x * sum;
}

void expect_rel(double got, ld want, double tol, const std::string& what) {
  EXPECT_LE(std::fabs(static_cast<ld>(got) - want), tol * std::fabs(want))
      << what << ": got " << got << ", want " << static_cast<double>(want);
}

TEST(Expin2, NearDoublePrecisionOverZeroToEighty) {
  struct Case {
    double x;
    double tol;
  };
  // Either side of 1, where the series gives way to the continued fraction.
  for (const Case c : std::vector<Case>{{1.0E-8, 1E-14},
                                        {1.0E-3, 1E-14},
                                        {0.1, 1E-14},
                                        {0.5, 1E-14},
                                        {0.999, 1E-14},
                                        {1.0, 1E-14},
                                        {1.001, 1E-14},
                                        {2.0, 1E-14},
                                        {5.0, 1E-13},
                                        {10.0, 1E-9}})
    expect_rel(EXPIN2(c.x), e2_series(c.x), c.tol, "E2(" + std::to_string(c.x) + ")");
  for (const double x : {40.0, 60.0, 80.0})
    expect_rel(EXPIN2(x), e2_asymptotic(x), 1E-13, "E2(" + std::to_string(x) + ")");
  // The tabulated value.
  EXPECT_NEAR(EXPIN2(1.0), 0.14849550677592205, 1E-16);
  // E1 is what the thin-foil expansion uses.
  expect_rel(expint(1, 0.25), e1_series(0.25L), 1E-14, "E1(0.25)");
  expect_rel(expint(1, 3.0), e1_series(3.0L), 1E-13, "E1(3)");
}

// The factors of one group: total, cover and self-shielding.
struct Want {
  ld total, cover, self;
};

struct Case {
  std::string label;
  int igeom;
  float a, b;
  Want want;
};

TEST(Shield, FactorsOfBeamAndIsotropicIncidence) {
  const ld em1 = std::exp(-1.0L);
  const ld e2_1 = e2_series(1.0L);
  const ld iso_self_1 = 0.5L * ((1.0L - em1) + e2_1);  // about 0.39031
  auto iso_self = [](ld b) { return 0.5L * ((1.0L - std::exp(-b)) / b + e2_series(b)); };
  // The mean of E2 over the foil behind the cover.
  auto iso_total = [](ld a, ld b) { return (e3_series(a) - e3_series(a + b)) / b; };
  // A foil much thinner than its cover: E2(a) - (b/2) E1(a), the next term
  // (b^2/6) exp(-a)/a below 1E-12 of it in these cases.
  auto thin_total = [](ld a, ld b) { return e2_series(a) - 0.5L * b * e1_series(a); };

  const std::vector<Case> cases = {
      {"beam, cover only", 1, 1.0f, 0.0f, {em1, em1, 1.0L}},
      {"beam, foil only", 1, 0.0f, 1.0f, {1.0L - em1, 1.0L, 1.0L - em1}},
      {"beam, both",
       1,
       0.5f,
       2.0f,
       {std::exp(-0.5L) * (1.0L - std::exp(-2.0L)) / 2.0L, std::exp(-0.5L),
        (1.0L - std::exp(-2.0L)) / 2.0L}},
      {"beam, thin foil", 1, 0.0f, 1.0e-9f, {1.0L - 0.5e-9L, 1.0L, 1.0L - 0.5e-9L}},
      {"isotropic, foil only", 2, 0.0f, 1.0f, {iso_self_1, 1.0L, iso_self_1}},
      {"isotropic, cover only", 2, 1.0f, 0.0f, {e2_1, e2_1, 1.0L}},
      {"isotropic, nothing", 2, 1.0e-9f, 1.0e-9f, {1.0L, 1.0L, 1.0L}},
      {"isotropic, both", 2, 0.5f, 2.0f, {iso_total(0.5f, 2.0f), e2_series(0.5f), iso_self(2.0f)}},
      {"IGEOM 0 is isotropic",
       0,
       0.5f,
       2.0f,
       {iso_total(0.5f, 2.0f), e2_series(0.5f), iso_self(2.0f)}},
      // Thin foils behind covers: the difference of the two E3 cancels.
      {"isotropic, a=10, b=1E-6",
       2,
       10.0f,
       1.0e-6f,
       {thin_total(10.0f, 1.0e-6f), e2_series(10.0f), iso_self(1.0e-6f)}},
      {"isotropic, a=1, b=1E-7",
       2,
       1.0f,
       1.0e-7f,
       {thin_total(1.0f, 1.0e-7f), e2_1, iso_self(1.0e-7f)}},
      {"isotropic, b just inside the expansion",
       2,
       2.0f,
       1.0e-3f,
       {iso_total(2.0f, 1.0e-3f), e2_series(2.0f), iso_self(1.0e-3f)}},
      {"isotropic, b just outside the expansion",
       2,
       2.0f,
       1.1e-3f,
       {iso_total(2.0f, 1.1e-3f), e2_series(2.0f), iso_self(1.1e-3f)}},
      {"isotropic, thin cover, thinner foil",
       2,
       1.0e-6f,
       1.0e-7f,
       {iso_total(1.0e-6f, 1.0e-7f), e2_series(1.0e-6f), iso_self(1.0e-7f)}},
  };
  for (const Case& c : cases) {
    const ShieldFactors f = SHIELD(c.igeom, c.a, c.b);
    expect_rel(f.total, c.want.total, 1E-6, c.label + ": total");
    expect_rel(f.cover, c.want.cover, 1E-6, c.label + ": cover");
    expect_rel(f.self, c.want.self, 1E-6, c.label + ": self-shielding");
  }
  // The values quoted for these cases.
  EXPECT_NEAR(SHIELD(1, 1.0f, 0.0f).total, 0.36788f, 5E-6f);
  EXPECT_NEAR(SHIELD(1, 0.0f, 1.0f).self, 0.63212f, 5E-6f);
  EXPECT_NEAR(SHIELD(2, 0.0f, 1.0f).total, 0.39031f, 5E-6f);
}

TEST(Shield, OpticalThicknessesAboveFortyAreTakenAsForty) {
  for (const int igeom : {1, 2}) {
    for (const float other : {0.0f, 0.3f}) {
      const ShieldFactors cover100 = SHIELD(igeom, 100.0f, other);
      const ShieldFactors cover40 = SHIELD(igeom, 40.0f, other);
      EXPECT_EQ(cover100.total, cover40.total) << igeom;
      EXPECT_EQ(cover100.cover, cover40.cover) << igeom;
      const ShieldFactors foil100 = SHIELD(igeom, other, 100.0f);
      const ShieldFactors foil40 = SHIELD(igeom, other, 40.0f);
      EXPECT_EQ(foil100.total, foil40.total) << igeom;
      EXPECT_EQ(foil100.self, foil40.self) << igeom;
    }
  }
  // Behind the thickest cover the isotropic factor is still E2(40), small
  // but positive.
  expect_rel(SHIELD(2, 100.0f, 0.0f).total, e2_asymptotic(40.0L), 1E-6, "E2(40)");
  EXPECT_GT(SHIELD(2, 100.0f, 1.0e-6f).total, 0.0f);
}

}  // namespace
}  // namespace vorn::collapse
