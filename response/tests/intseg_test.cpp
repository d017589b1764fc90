// INTSEG against the exact integral of each law's own shape, on both sides
// of the series thresholds, with the fall-backs; INTTAB at the ends of a
// table; GRPAVG of shapes the log-log law holds exactly.
#include "response/intseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorn::response {
namespace {

struct Case {
  std::string what;
  Law law;
  double x1, x2, a, b;
  double (*f)(double);  // the shape: gives y1, y2
  double (*F)(double);  // its antiderivative
  double series_r;      // |R| of a series branch (0: closed form)
};

double cst(double) { return 3.0; }
double cst_int(double e) { return 3.0 * e; }
double line(double e) { return 2.0 * e - 1.0; }
double line_int(double e) { return e * e - e; }
double lnlin(double e) { return 2.0 + 3.0 * std::log(e); }
double lnlin_int(double e) { return 2.0 * e + 3.0 * (e * std::log(e) - e); }
double expo(double e) { return 2.0 * std::exp(0.3 * e); }
double expo_int(double e) { return 2.0 / 0.3 * std::exp(0.3 * e); }
double inv(double e) { return 1.0 / e; }
double inv_int(double e) { return std::log(e); }
double sq(double e) { return e * e; }
double sq_int(double e) { return e * e * e / 3.0; }
double root(double e) { return std::sqrt(e); }
double root_int(double e) { return std::pow(e, 1.5) / 1.5; }
double one(double) { return 1.0; }
double one_int(double e) { return e; }

// The points are taken as 32-bit reals, as a table holds them; the exact
// integral is of the shape through those points.
TEST(Intseg, EachLawIntegratesItsOwnShape) {
  const std::vector<Case> cases = {
      {"histogram, extrapolated both sides", Law::Histogram, 1, 2, 0.5, 2.5, cst, cst_int, 0},
      {"linear-linear, extrapolated", Law::LinLin, 1, 3, 0, 4, line, line_int, 0},
      {"a + b LN E, closed form", Law::LinLog, 1, 4, 1, 3, lnlin, lnlin_int, 0},
      {"a + b LN E, series R=0.1", Law::LinLog, 1, 4, 2, 2.2, lnlin, lnlin_int, 0.1},
      {"exponential, closed form R=0.6", Law::LogLin, 1, 3, 1, 3, expo, expo_int, 0},
      {"exponential, series R=0.06", Law::LogLin, 1, 3, 1, 1.2, expo, expo_int, 0.06},
      {"1/E (P=-1): series R=0 gives LN 2", Law::LogLog, 1, 2, 1, 2, inv, inv_int, 1e-9},
      {"E^2, closed form", Law::LogLog, 1, 2, 1, 3, sq, sq_int, 0},
      {"E^0.5, series R=0.073", Law::LogLog, 1, 2, 1, 1.05, root, root_int, 0.0732},
      {"constant, log-log closed form", Law::LogLog, 1, 2, 1, 1.2, one, one_int, 0},
      {"constant, log-log series R=0.095", Law::LogLog, 1, 2, 1, 1.1, one, one_int, 0.0953},
  };
  for (const Case& c : cases) {
    const float x1 = static_cast<float>(c.x1), x2 = static_cast<float>(c.x2);
    const float y1 = static_cast<float>(c.f(x1)), y2 = static_cast<float>(c.f(x2));
    const float a = static_cast<float>(c.a), b = static_cast<float>(c.b);
    const double exact = c.F(b) - c.F(a);
    const float s = INTSEG(x1, y1, x2, y2, a, b, c.law);
    // 32-bit points and result: a few units of the 7th digit; a series
    // branch is within R^3/24 of the value.
    const double r = c.series_r;
    const double tol = std::fabs(exact) * (2.0E-6 + r * r * r / 24.0);
    EXPECT_NEAR(s, exact, tol) << c.what;
  }
  EXPECT_NEAR(INTSEG(1, 1, 2, 0.5, 1, 2, Law::LogLog), std::log(2.0), 1.0E-7);
  // A constant is exact under laws 1 and 2 and under law 5 above the
  // series threshold.
  EXPECT_EQ(INTSEG(1, 4, 2, 4, 0.5, 3, Law::Histogram), 10.0f);
  EXPECT_EQ(INTSEG(1, 4, 2, 4, 0.5, 3, Law::LinLin), 10.0f);
  EXPECT_EQ(INTSEG(1, 4, 2, 4, 1, 2, Law::LogLog), 4.0f);
}

TEST(Intseg, LawsFallBackWhereNoLogarithmCanBeTaken) {
  struct Fall {
    std::string what;
    float x1, y1, x2, y2, a, b;
    Law law, used;
  };
  const std::vector<Fall> cases = {
      {"law 5, Y1 = 0: law 3", 1, 0, 4, 2, 1, 3, Law::LogLog, Law::LinLog},
      {"law 5, X1 = 0: law 4", 0, 1, 2, 3, 0.5, 1.5, Law::LogLog, Law::LogLin},
      {"law 5, X1 = 0 and Y1 = 0: law 2", 0, 0, 2, 3, 0.5, 1.5, Law::LogLog, Law::LinLin},
      {"law 5, bound A = 0: law 4", 1, 1, 2, 3, 0, 1.5, Law::LogLog, Law::LogLin},
      {"law 5, bound A = 0, Y2 < 0: law 2", 1, 1, 2, -3, 0, 1.5, Law::LogLog, Law::LinLin},
      {"law 4, Y2 < 0: law 2", 1, 1, 2, -3, 0.5, 1.5, Law::LogLin, Law::LinLin},
      {"law 3, X1 = 0: law 2", 0, 1, 2, 3, 0.5, 1.5, Law::LinLog, Law::LinLin},
      {"law 3, bound A = 0: law 2", 1, 1, 2, 3, 0, 1.5, Law::LinLog, Law::LinLin},
  };
  for (const Fall& c : cases) {
    EXPECT_EQ(effective_law(c.law, c.x1, c.y1, c.x2, c.y2, c.a, c.b), c.used) << c.what;
    const float s = INTSEG(c.x1, c.y1, c.x2, c.y2, c.a, c.b, c.law);
    EXPECT_TRUE(std::isfinite(s)) << c.what;
    EXPECT_EQ(s, INTSEG(c.x1, c.y1, c.x2, c.y2, c.a, c.b, c.used)) << c.what;
  }
  // The law-2 value of the points (0,0)-(2,3) from 0.5 to 1.5: 1.5 * 1.0.
  EXPECT_FLOAT_EQ(INTSEG(0, 0, 2, 3, 0.5, 1.5, Law::LogLog), 1.5f);
  // Law 4 of (0,1)-(2,3) from 0 to 2 integrates EXP(E LN(3)/2): 4/LN 3.
  EXPECT_NEAR(INTSEG(0, 1, 2, 3, 0, 2, Law::LogLog), 4.0 / std::log(3.0), 1.0E-6);
  // An interval of no width adds nothing; a law below 1 is the histogram.
  EXPECT_EQ(INTSEG(2, 1, 2, 3, 1, 3, Law::LogLog), 0.0f);
  EXPECT_EQ(INTSEG(3, 1, 2, 3, 1, 3, Law::LinLin), 0.0f);
  EXPECT_EQ(law_of(0), Law::Histogram);
  EXPECT_EQ(law_of(5), Law::LogLog);
  EXPECT_THROW(law_of(6), std::invalid_argument);
}

// A table of 3 points at 1, 2, 3: 1/E on the first interval, the constant
// 0.5 on the second (both exact under log-log).
TEST(Inttab, EndsOfATable) {
  const std::vector<float> x = {1, 2, 3};
  const std::vector<float> y = {1, 0.5f, 0.5f};
  // One interval (X(2) >= B): 1/E extrapolated down to 0.5: LN 3.
  EXPECT_NEAR(INTTAB(0.5f, 1.5f, x, y), std::log(3.0), 1.0E-6);
  // Several intervals: 1.5..2 of 1/E and 2..3 of 0.5; above 3 nothing.
  EXPECT_NEAR(INTTAB(1.5f, 4.0f, x, y), std::log(4.0 / 3.0) + 0.5, 1.0E-6);
  // One interval (X(NP-1) <= A): the constant extrapolated up to 4.
  EXPECT_NEAR(INTTAB(2.5f, 4.0f, x, y), 0.75, 1.0E-6);
  // Inside one interval of several, and across all of them.
  EXPECT_NEAR(INTTAB(1.2f, 1.8f, x, y), std::log(1.5), 1.0E-6);
  EXPECT_NEAR(INTTAB(1.0f, 3.0f, x, y), std::log(2.0) + 0.5, 1.0E-6);
  EXPECT_THROW(INTTAB(1, 2, std::vector<float>{1}, std::vector<float>{1}), std::invalid_argument);
}

TEST(Grpavg, AveragesOfPowerLawsAreExact) {
  // y = E on 1..100 (log-log exact): the average over a group is its
  // arithmetic midpoint; y = 1/E: LN(U/L)/(U-L), also outside the table.
  const std::vector<float> x = {1, 10, 100};
  const std::vector<float> e = {1, 10, 100};
  const std::vector<float> inv = {1, 0.1f, 0.01f};
  const std::vector<float> eb = {0.5f, 2, 30, 100, 400};
  const std::vector<float> lin = GRPAVG(x, e, eb);
  const std::vector<float> inverse = GRPAVG(x, inv, eb);
  ASSERT_EQ(lin.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    const double lo = eb[k], hi = eb[k + 1];
    EXPECT_NEAR(inverse[k], std::log(hi / lo) / (hi - lo), 2.0E-6 * inverse[k]) << k;
    if (k < 3) {
      EXPECT_NEAR(lin[k], (lo + hi) / 2, 2.0E-6 * lin[k]) << k;
    }
  }
  // Above the last point of the several-interval group 30..400 nothing is
  // added: the group covering 100..400 alone is extrapolated, the wide one
  // is not.
  EXPECT_NEAR(lin[3], 250.0, 1.0E-3);
  const std::vector<float> wide = GRPAVG(x, e, std::vector<float>{5, 400});
  EXPECT_NEAR(wide[0], (100.0 * 100.0 - 25.0) / 2.0 / 395.0, 1.0E-3);
}

}  // namespace
}  // namespace vorn::response
