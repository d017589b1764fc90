// The numerics of the collapse: COLLAP on small structures worked out by
// hand (coarse boundaries on, inside and outside the fine ones), EQUGRP
// checked by collapsing its own weight over its result, the interval
// division of MMODE 4, the 1/E weighting, and one reaction collapsed with
// and without shielding.
#include "collapse/coarse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "collapse/shield.h"
#include "spectra/zunt.h"

namespace vorn::collapse {
namespace {

using V = std::vector<float>;

// Fine groups 1..2, 2..4, 4..8, 8..16 with 1, 2, 3, 4 per MeV: the
// integrals of the groups are 1, 4, 12 and 32.
const V kE = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
const V kX = {1.0f, 2.0f, 3.0f, 4.0f};

TEST(Collap, IntegratesTheFineHistogramOverEachCoarseGroup) {
  struct Case {
    std::string label;
    V esail;
    V want;
  };
  const std::vector<Case> cases = {
      // Each fine group whole in exactly one coarse group.
      {"on fine boundaries", {1, 4, 16}, {5, 44}},
      {"every fine boundary", {1, 2, 4, 8, 16}, {1, 4, 12, 32}},
      {"inside fine groups", {1.5f, 3, 12}, {0.5f + 2, 2 + 12 + 16}},
      // Below E(1): nothing; a coarse group that ends on E(1) leaves the
      // cursor on the first fine group; above E(MPL1): nothing.
      {"outside the fine range", {0.1f, 0.5f, 1, 3, 20, 30}, {0, 0, 3, 2 + 12 + 32, 0}},
      {"reaching below and above", {0.5f, 6, 40}, {1 + 4 + 6, 6 + 32}},
      {"one coarse group in one fine group", {5, 6}, {3}},
  };
  for (const Case& c : cases) {
    const V y = COLLAP(kE, kX, c.esail);
    ASSERT_EQ(y.size(), c.want.size()) << c.label;
    for (size_t k = 0; k < y.size(); ++k) EXPECT_FLOAT_EQ(y[k], c.want[k]) << c.label << " " << k;
  }
}

TEST(Collap, SumOverCoarseGroupsIsTheIntegralOverTheCoveredRange) {
  const V e = spectra::vorn_boundaries();
  V x(640);
  for (size_t j = 0; j < x.size(); ++j) x[j] = 1.0f + static_cast<float>(j % 7);
  // 1.0E-10 .. 20 MeV in unequal pieces, some boundaries on fine ones.
  const V esail = {1.0E-10f, 3.0E-9f, 1.0E-6f, 2.5E-3f, 0.1f, 1.0f, 1.05f, 7.7f, 14.0f, 20.0f};
  const V y = COLLAP(e, x, esail);
  double want = 0.0;
  for (size_t j = 0; j < x.size(); ++j) want += (static_cast<double>(e[j + 1]) - e[j]) * x[j];
  const double got = std::accumulate(y.begin(), y.end(), 0.0);
  EXPECT_NEAR(got, want, 1E-6 * want);
}

TEST(Equgrp, EveryCoarseGroupHoldsAnEqualShare) {
  // 1/E weighting on the 640 groups: the weight per unit lethargy is flat.
  const V e = spectra::vorn_boundaries();
  const V w = inverse_e_weights(e);
  for (const int kg : {1, 7, 10, 40, 100}) {
    const EqugrpResult r = EQUGRP(e, w, kg);
    ASSERT_EQ(r.ESAIL.size(), static_cast<size_t>(kg) + 1);
    EXPECT_GE(r.MI, kg);
    EXPECT_LE(r.MI, kg + 1);
    EXPECT_EQ(r.ESAIL.front(), e.front());
    EXPECT_EQ(r.ESAIL.back(), e.back());
    const V shares = COLLAP(e, w, r.ESAIL);
    for (int k = 0; k < kg; ++k)
      EXPECT_NEAR(shares[k] / r.TOTAL, 1.0 / kg, 2E-6) << "KG=" << kg << " group " << k + 1;
  }
}

TEST(Equgrp, FlatWeightOnEqualGroupsFallsOnFineBoundaries) {
  V e(13), w(12, 2.5f);
  for (int j = 0; j <= 12; ++j) e[j] = static_cast<float>(j);
  const EqugrpResult r = EQUGRP(e, w, 4);
  EXPECT_EQ(r.ESAIL, (V{0, 3, 6, 9, 12}));
  // KG = 1: the whole structure.
  const EqugrpResult one = EQUGRP(e, w, 1);
  EXPECT_EQ(one.ESAIL, (V{0, 12}));
  EXPECT_GE(one.MI, 1);
}

TEST(Equgrp, AllWeightInOneFineGroupIsDividedInsideIt) {
  const V e = {0, 1, 2, 3};
  const EqugrpResult r = EQUGRP(e, V{0, 4, 0}, 4);
  EXPECT_EQ(r.ESAIL, (V{0, 1.25f, 1.5f, 1.75f, 3}));
  EXPECT_EQ(r.MI, 5);  // the last placement falls on the top of the group
}

TEST(Equgrp, WithoutWeightNothingIsPlaced) {
  const V e = {0, 1, 2, 3};
  const EqugrpResult r = EQUGRP(e, V{0, 0, 0}, 2);
  EXPECT_EQ(r.TOTAL, 0.0);
  EXPECT_EQ(r.MI, 0);
}

TEST(Intervals, DecadesThenLinearGroups) {
  // 1.0E-10 .. 1 in 10 logarithmic groups, then 1 .. 20 in 19 linear ones.
  V esail;
  ASSERT_EQ(interval_fault(1.0E-10f, 1.0f, 10, 1), "");
  add_interval(esail, 0, 1.0E-10f, 1.0f, 10, 1);
  ASSERT_EQ(interval_fault(1.0f, 20.0f, 19, 0), "");
  add_interval(esail, 10, 1.0f, 20.0f, 19, 0);
  ASSERT_EQ(esail.size(), 30U);
  for (int i = 0; i <= 10; ++i)
    EXPECT_FLOAT_EQ(esail[i], static_cast<float>(std::pow(10.0, i - 10))) << i;
  EXPECT_EQ(esail[10], 1.0f);
  for (int i = 11; i < 30; ++i) EXPECT_EQ(esail[i], static_cast<float>(i - 9)) << i;
}

TEST(Intervals, IntervalsThatCannotBeDivided) {
  struct Case {
    float e1, e2;
    int number, lin;
    std::string fault;
  };
  for (const Case& c : std::vector<Case>{
           {1, 2, 0, 0, " MMODE=4: NUMBER=     0 GROUPS IN AN INTERVAL IS BELOW 1. STOP"},
           {1, 2, 3, 2, " MMODE=4: LIN=     2 IS NEITHER 0 (LINEAR) NOR 1 (LOGARITHMIC). STOP"},
           {2, 2, 3, 0, " MMODE=4: E2=  2.0000E+00 IS NOT ABOVE E1=  2.0000E+00. STOP"},
           {2, 1, 3, 1, " MMODE=4: E2=  1.0000E+00 IS NOT ABOVE E1=  2.0000E+00. STOP"},
           {0, 1, 3, 1,
            " MMODE=4: LOGARITHMIC SUBINTERVALS NEED E1 ABOVE 0, E1=  0.0000E+00. STOP"},
           {0, 1, 3, 0, ""},
       })
    EXPECT_EQ(interval_fault(c.e1, c.e2, c.number, c.lin), c.fault);
}

TEST(Weighting, InverseEPerMeVSumsToOne) {
  const V e = spectra::vorn_boundaries();
  const V phi = inverse_e_weights(e);
  EXPECT_NEAR(std::accumulate(phi.begin(), phi.end(), 0.0), 1.0, 1E-6);
  // 1/E averaged over a group: the ratio of two groups is the ratio of their
  // log widths over their widths.
  const double g0 = std::log(static_cast<double>(e[1]) / e[0]) / (static_cast<double>(e[1]) - e[0]);
  const double g639 =
      std::log(static_cast<double>(e[640]) / e[639]) / (static_cast<double>(e[640]) - e[639]);
  EXPECT_NEAR(phi[0] / phi[639], g0 / g639, 1E-5 * g0 / g639);
}

TEST(CollapseReaction, UnitCrossSectionCollapsesToExactlyOne) {
  const V e = spectra::vorn_boundaries();
  const V phi = inverse_e_weights(e);
  // Coarse groups partly outside the fine range: the first ends on E(1).
  const V esail = {1.0E-11f, e.front(), 1.0E-5f, 0.3f, 2.0f, 20.0f, 25.0f};
  const V phic = COLLAP(e, phi, esail);
  const V sigma(640, 1.0f);
  const ReactionCollapse rc = collapse_reaction(e, phi, sigma, esail, phic, {});
  EXPECT_EQ(rc.T / rc.V, 1.0f);
  EXPECT_EQ(rc.U, rc.T);
  EXPECT_EQ(rc.Tc / rc.Vc, 1.0);
  EXPECT_EQ(rc.S, (V{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(rc.K1, 2);
}

TEST(CollapseReaction, ShieldingFactorsWeightTheFineGroups) {
  const V e = {1.0f, 2.0f, 3.0f, 4.0f};
  const V phi = {1.0f, 1.0f, 2.0f};
  const V sigma = {0.0f, 2.0f, 4.0f};
  const V esail = {1.0f, 2.5f, 4.0f};
  const V phic = COLLAP(e, phi, esail);  // 1 + 0.5, 0.5 + 2
  const V cover = {1.0f, 0.5f, 0.0f};
  ReactionShielding sh;
  sh.IGEOM = 1;
  sh.cover_xs = &cover;
  sh.COVTHK = 0.2f;
  sh.FOLTHK = 0.1f;
  sh.self_shielded = true;
  const ReactionCollapse rc = collapse_reaction(e, phi, sigma, esail, phic, sh);
  // Beam: exp(-a) (1 - exp(-b))/b per group, a = 0.2 * cover, b = 0.1 * sigma.
  const double f0 = std::exp(-0.2);
  const double f1 = std::exp(-0.1) * (1 - std::exp(-0.2)) / 0.2;
  const double f2 = (1 - std::exp(-0.4)) / 0.4;
  EXPECT_NEAR(rc.F[0], f0, 1E-7);
  EXPECT_NEAR(rc.F[1], f1, 1E-7);
  EXPECT_NEAR(rc.F[2], f2, 1E-7);
  EXPECT_FLOAT_EQ(rc.U, 2.0f + 8.0f);
  EXPECT_FLOAT_EQ(rc.T, static_cast<float>(2 * f1 + 8 * f2));
  EXPECT_FLOAT_EQ(rc.V, 4.0f);
  // Coarse 1: half of group 2; coarse 2: the other half and group 3.
  EXPECT_FLOAT_EQ(rc.S[0], static_cast<float>(0.5 * 2 * f1 / 1.5));
  EXPECT_FLOAT_EQ(rc.S[1], static_cast<float>((0.5 * 2 * f1 + 8 * f2) / 2.5));
  EXPECT_EQ(rc.K1, 1);
}

}  // namespace
}  // namespace vorn::collapse
