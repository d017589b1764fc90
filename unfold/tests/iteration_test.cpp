// The VORN-II iteration on small synthetic cases whose answers are known:
// a diagonal response solved by the first pass, a two-group overlap case
// followed pass by pass with its own closed-form recurrence, a group that no
// reaction reaches, and each stopping rule firing clear of its threshold.
// Also the computed start spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectra/zunt.h"
#include "unfold/pruvek.h"

namespace vorn::unfold {
namespace {

// A case with the given cross sections (rows of ng values), activities and
// per-cent standard deviations, on unit-width groups.
PruvekData make_case(const std::vector<std::vector<float>>& sigma, const std::vector<float>& a,
                     const std::vector<float>& sd_percent, const std::vector<float>& start) {
  PruvekData d;
  d.na = static_cast<int32_t>(a.size());
  d.ng = static_cast<int32_t>(start.size());
  for (int k = 0; k <= d.ng; ++k) d.e[k] = static_cast<float>(k + 1);
  for (int i = 0; i < d.na; ++i) {
    d.a[i] = a[i];
    const double s = sd_percent[i] * a[i] / 100.0;
    d.var[i] = static_cast<float>(s * s);
    for (int k = 0; k < d.ng; ++k) d.xs(i, k) = sigma[i][k];
  }
  for (int k = 0; k < d.ng; ++k) d.phi[k] = start[k];
  return d;
}

// The calculated activities advance all their 32-bit sums together over a
// group-major copy: each must still be the sum of its own reaction alone,
// rounded to 32 bits after every group, for one reaction, one group, a
// reaction with no response and the full tables.
TEST(Iteration, CalculatedActivitiesAreEachReactionsOwn32BitSum) {
  const int shapes[][2] = {{1, 1}, {1, 7}, {5, 1}, {4, 9}, {kMaxActivities, kMaxGroups}};
  for (const auto& shape : shapes) {
    PruvekData d;
    d.na = shape[0];
    d.ng = shape[1];
    for (int k = 0; k < d.ng; ++k) d.phi[k] = 1.0f / (1.0f + 0.37f * k) + 1.0e-7f * k;
    for (int i = 0; i < d.na; ++i)
      for (int k = 0; k < d.ng; ++k)
        d.xs(i, k) = i == 2 ? 0.0f : 0.1f * (i + 1) + 0.013f * ((k * (i + 3)) % 11);
    calc_activities(d);
    for (int i = 0; i < d.na; ++i) {
      float s = 0.0f;
      for (int k = 0; k < d.ng; ++k)
        s = static_cast<float>(double(s) + double(d.xs(i, k)) * double(d.phi[k]));
      EXPECT_EQ(d.c[i], s) << d.na << " x " << d.ng << ", reaction " << i + 1;
    }
    if (d.na > 2) {
      EXPECT_EQ(d.c[2], 0.0f);
    }
  }
}

TEST(Iteration, DiagonalResponseIsSolvedByTheFirstPass) {
  // Three reactions, each seeing one group; a fourth with a standard
  // deviation of 0 (weight 0) disagrees wildly and must take no part.
  PruvekData d =
      make_case({{2.0f, 0, 0}, {0, 0.5f, 0}, {0, 0, 4.0f}, {1.0f, 0, 0}},
                {6.0f, 1.0f, 2.0f, 100.0f}, {5.0f, 5.0f, 5.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  ASSERT_EQ(prepare(d), 3);
  EXPECT_EQ(d.w[3], 0.0f);
  const IterationResult r = iterate_passes(d, {1.0e-3f, 10, 1, 1}, {});
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(r.rule, StopRule::Chi);
  EXPECT_LT(r.chi, 1.0e-10);
  EXPECT_NEAR(d.phi[0], 3.0f, 3.0e-6f);
  EXPECT_NEAR(d.phi[1], 2.0f, 2.0e-6f);
  EXPECT_NEAR(d.phi[2], 0.5f, 5.0e-7f);
}

// Reaction 1 sees both groups, reaction 2 only group 2; measured 3 and 2,
// so the solution is (1, 2).  Group 1 is corrected by reaction 1 alone
// (factor A1/C1); group 2 by both, weighted by the shares q/C1 and 1.  With
// equal weights W = 100 (10 per cent), CHI = 100*(L1**2 + L2**2).
struct Overlap {
  long double p, q;
  int passes;
  StopRule rule;
};

Overlap overlap_by_hand(float eps, int mvor3) {
  auto chi_of = [](long double p, long double q) {
    const long double l1 = std::log(3.0L / (p + q));
    const long double l2 = std::log(2.0L / q);
    return 100.0L * (l1 * l1 + l2 * l2);
  };
  // The normalisation: the geometric mean of 3/2 and 2/1.
  long double p = std::sqrt(3.0L);
  long double q = p;
  long double chi = chi_of(p, q);
  for (int pass = 1;; ++pass) {
    const long double prev = chi;
    const long double c1 = p + q;
    const long double l1 = std::log(3.0L / c1);
    const long double l2 = std::log(2.0L / q);
    const long double g = q / c1;
    p *= std::exp(l1);
    q *= std::exp((g * l1 + l2) / (g + 1.0L));
    chi = chi_of(p, q);
    if (chi < 0.02L) return {p, q, pass, StopRule::Chi};
    if (std::fabs(chi / prev - 1.0L) <= eps) return {p, q, pass, StopRule::Change};
    if (pass >= mvor3) return {p, q, pass, StopRule::Passes};
  }
}

struct RuleCase {
  float eps;
  int mvor3;
  int passes;
  StopRule rule;
};

void PrintTo(const RuleCase& r, std::ostream* os) {
  *os << "EPS " << r.eps << ", MVOR3 " << r.mvor3;
}

class OverlapRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OverlapRules, PassCountAndSpectrumAsWorkedOut) {
  const RuleCase& rc = GetParam();
  const Overlap want = overlap_by_hand(rc.eps, rc.mvor3);
  ASSERT_EQ(want.passes, rc.passes);  // the case is what it claims to be
  ASSERT_EQ(want.rule, rc.rule);

  PruvekData d =
      make_case({{1.0f, 1.0f}, {0.0f, 1.0f}}, {3.0f, 2.0f}, {10.0f, 10.0f}, {1.0f, 1.0f});
  ASSERT_EQ(prepare(d), 2);
  EXPECT_NEAR(d.phi[0], std::sqrt(3.0), 1.0e-6);
  std::vector<int> seen;
  const IterationResult r = iterate_passes(d, {rc.eps, rc.mvor3, 1, 1},
                                           [&](const PassReport& p) { seen.push_back(p.pass); });
  EXPECT_EQ(r.passes, rc.passes);
  EXPECT_EQ(r.rule, rc.rule);
  EXPECT_EQ(static_cast<int>(seen.size()), rc.passes);
  EXPECT_NEAR(d.phi[0], static_cast<double>(want.p), 2.0e-5 * static_cast<double>(want.p));
  EXPECT_NEAR(d.phi[1], static_cast<double>(want.q), 2.0e-5 * static_cast<double>(want.q));
}

INSTANTIATE_TEST_SUITE_P(Rules, OverlapRules,
                         ::testing::Values(
                             // CHI falls below 0.01*NA = 0.02 in pass 10 (0.0158; pass 9: 0.0253).
                             RuleCase{1.0e-6f, 100, 10, StopRule::Chi},
                             // Three passes allowed: CHI is still 0.54.
                             RuleCase{1.0e-6f, 3, 3, StopRule::Passes},
                             // Relative change of CHI: 0.534 in pass 1, 0.485 in pass 2.
                             RuleCase{0.5f, 100, 2, StopRule::Change},
                             // A maximum of 0 still makes one pass.
                             RuleCase{1.0e-6f, 0, 1, StopRule::Passes}));

TEST(Iteration, InconsistentActivitiesStopByTheChangeOfChi) {
  // Two reactions with the same cross sections but activities 1 and 2: the
  // normalisation already gives the best spectrum, a pass changes nothing,
  // and CHI stays at 200*(ln sqrt 2)**2 = 24.0, far above 0.02.
  PruvekData d =
      make_case({{1.0f, 1.0f}, {1.0f, 1.0f}}, {1.0f, 2.0f}, {10.0f, 10.0f}, {1.0f, 3.0f});
  ASSERT_EQ(prepare(d), 2);
  const IterationResult r = iterate_passes(d, {1.0e-4f, 50, 1, 1}, {});
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(r.rule, StopRule::Change);
  EXPECT_NEAR(r.chi, 200.0 * std::pow(std::log(std::sqrt(2.0)), 2), 1.0e-4);
  // The shape of the start spectrum is kept: factor sqrt(2)/4 on both groups.
  EXPECT_NEAR(d.phi[0], std::sqrt(2.0) / 4.0, 1.0e-6);
  EXPECT_NEAR(d.phi[1], 3.0 * std::sqrt(2.0) / 4.0, 3.0e-6);
}

TEST(Iteration, GroupNoReactionReachesKeepsItsValueOrTheFloor) {
  // Groups 1 and 2 are seen by one reaction each, group 3 by none.
  for (float start3 : {1.0f, 0.0f}) {
    SCOPED_TRACE(start3);
    PruvekData d = make_case({{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {2.0f, 3.0f}, {5.0f, 5.0f},
                             {1.0f, 1.0f, start3});
    ASSERT_EQ(prepare(d), 2);
    const float normalised = d.phi[2];
    EXPECT_NEAR(normalised, start3 * std::sqrt(6.0), 1.0e-6);
    const IterationResult r = iterate_passes(d, {1.0e-3f, 10, 1, 1}, {});
    EXPECT_EQ(r.passes, 1);
    EXPECT_FALSE(std::isnan(r.chi));
    EXPECT_NEAR(d.phi[0], 2.0f, 2.0e-6f);
    EXPECT_NEAR(d.phi[1], 3.0f, 3.0e-6f);
    if (start3 != 0.0f)
      EXPECT_EQ(d.phi[2], normalised);
    else
      EXPECT_EQ(d.phi[2], 1.0e-20f);
  }
}

TEST(Iteration, NoNormalisationTermWithoutWeights) {
  // Standard deviations of 0 and an activity of 0: no term at all.
  PruvekData d = make_case({{1.0f}, {1.0f}}, {0.0f, 2.0f}, {5.0f, 0.0f}, {1.0f});
  EXPECT_EQ(prepare(d), 0);
  EXPECT_EQ(d.phi[0], 1.0f);  // untouched
}

// A strong activity in a reaction 1E+30 weaker than the other: the
// normalisation leaves group 1 a factor 1E+24 short, and its first
// correction takes it beyond the range of a 32-bit real, so CHI is no
// longer a number that any rule can compare.  The passes end at once, not
// after a billion of them.
TEST(Iteration, ChiThatIsNotFiniteEndsThePassesAtOnce) {
  PruvekData d = make_case({{1.0e-30f, 0}, {0, 1.0f}}, {1.0e18f, 1.0f}, {5.0f, 5.0f}, {1.0f, 1.0f});
  ASSERT_EQ(prepare(d), 2);
  int reported = 0;
  const IterationResult r =
      iterate_passes(d, {1.0e-3f, 1000000000, 1, 1}, [&](const PassReport&) { ++reported; });
  EXPECT_EQ(r.rule, StopRule::NotFinite);
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(reported, 0);
  EXPECT_FALSE(std::isfinite(r.chi));
}

TEST(Iteration, StoppingRulesAtTheirThresholds) {
  // CHI equal to 0.01*NA does not stop by the first rule; just below does.
  const double limit = static_cast<double>(0.01f) * 3;
  EXPECT_EQ(stop_rule(limit, 1.0, 3, 0.0f, 1, 10), StopRule::None);
  EXPECT_EQ(stop_rule(std::nextafter(limit, 0.0), 1.0, 3, 0.0f, 1, 10), StopRule::Chi);
  // An unchanged CHI stops by the second rule even with EPS = 0.
  EXPECT_EQ(stop_rule(5.0, 5.0, 3, 0.0f, 1, 10), StopRule::Change);
  EXPECT_EQ(stop_rule(5.0, 6.0, 3, 0.0f, 9, 10), StopRule::None);
  EXPECT_EQ(stop_rule(5.0, 6.0, 3, 0.0f, 10, 10), StopRule::Passes);
}

TEST(Iteration, ChisqSkipsZeroActivitiesAndZeroCalculations) {
  const float a[] = {2.0f, 0.0f, 3.0f, 1.0f};
  const float c[] = {1.0f, 5.0f, 0.0f, 1.0f};
  const float w[] = {4.0f, 7.0f, 7.0f, 9.0f};
  EXPECT_NEAR(CHISQ(a, c, w, 4), 4.0 * std::log(2.0) * std::log(2.0), 1.0e-12);
}

// ---------------------------------------------------------------- start spectrum

PruvekData on_vorn_structure() {
  PruvekData d;
  d.ng = 640;
  float el[641];
  spectra::ZUNT(el);
  for (int k = 0; k < 641; ++k) d.e[k] = el[k];
  return d;
}

TEST(StartSpectrum, OneOverEBelowTheJoin) {
  PruvekData d;
  d.ng = 3;
  const float b[] = {1.0e-6f, 1.0e-3f, 0.1f, 0.2f};
  for (int k = 0; k < 4; ++k) d.e[k] = b[k];
  EXPECT_EQ(start_spectrum(d, 0.0f, 0.0f), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(d.phi[k], static_cast<float>((b[k + 1] - static_cast<double>(b[k])) /
                                                 std::sqrt(static_cast<double>(b[k]) * b[k + 1])));
}

TEST(StartSpectrum, FissionShapeAboveTheJoin) {
  PruvekData d = on_vorn_structure();
  start_spectrum(d, 0.0f, 0.0f);
  // The first lower boundary above 0.2 MeV is 0.21 MeV.
  int j = 0;
  for (int k = 0; k < 640 && j == 0; ++k)
    if (d.e[k] > 0.2f) j = k;
  ASSERT_NEAR(d.e[j], 0.21, 1.0e-6);
  auto per_e = [&](int k) { return d.phi[k] / (static_cast<double>(d.e[k + 1]) - d.e[k]); };
  // 1/E in the join group itself.
  EXPECT_NEAR(per_e(j), 1.0 / std::sqrt(static_cast<double>(d.e[j]) * d.e[j + 1]),
              1.0e-6 * per_e(j));
  for (int k : {j + 1, 450, 500, 639}) {
    const double want = per_e(j) * std::sqrt(static_cast<double>(d.e[k]) / d.e[j]) *
                        std::exp(-(static_cast<double>(d.e[k]) - d.e[j]) / 1.29);
    EXPECT_NEAR(per_e(k), want, 2.0e-6 * want) << k;
  }
}

TEST(StartSpectrum, MonoEnergeticPart) {
  {
    PruvekData d = on_vorn_structure();
    const int imono = start_spectrum(d, 14.1f, 0.5f);
    ASSERT_GT(imono, 0);
    EXPECT_LE(d.e[imono - 1], 14.1f);
    EXPECT_GT(d.e[imono], 14.1f);
    EXPECT_EQ(d.phi[imono - 1], 0.5f);
    double rest = 0;
    for (int k = 0; k < 640; ++k)
      if (k != imono - 1) rest += d.phi[k];
    EXPECT_NEAR(rest, 0.5, 1.0e-5);
  }
  {
    // Weight 0: the other groups add up to 1, the mono group keeps its own
    // scaled value.
    PruvekData d = on_vorn_structure();
    const int imono = start_spectrum(d, 14.1f, 0.0f);
    double rest = 0;
    for (int k = 0; k < 640; ++k)
      if (k != imono - 1) rest += d.phi[k];
    EXPECT_NEAR(rest, 1.0, 1.0e-5);
    EXPECT_GT(d.phi[imono - 1], 0.0f);
    EXPECT_LT(d.phi[imono - 1], 1.0e-2f);
  }
}

}  // namespace
}  // namespace vorn::unfold
