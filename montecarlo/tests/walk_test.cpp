// The walk without files: the generator, the quadratic form of chi-square,
// single moves with chosen random numbers, the resynchronisation, the
// identities of the loop statistics, and a target whose mean and covariance
// are known in closed form.
#include "montecarlo/walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

using namespace vorn::montecarlo;

namespace {

// A stream of chosen numbers; drawing past its end is a test failure.
struct Script {
  std::vector<double> v;
  size_t used = 0;
  double next() {
    if (used >= v.size()) throw std::runtime_error("the move drew more numbers than scripted");
    return v[used++];
  }
};

// The number that draws group k of ng.
double group_number(int k, int ng) { return (k - 0.5) / ng; }

// A small problem: 3 activities, 3 groups, a full weight matrix.
struct Problem {
  int na = 3;
  int ng = 3;
  std::vector<float> wt;     // na x na, column by column
  std::vector<float> sigma;  // na x ng, column by column
  std::vector<float> act;
  DoseResponses dose;
};

Problem small_problem(int ng = 3) {
  Problem p;
  p.ng = ng;
  p.wt = {2.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.25f, 0.0f, 0.25f, 3.0f};
  p.sigma.assign(static_cast<size_t>(3 * ng), 0.0f);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < ng; ++k)
      p.sigma[static_cast<size_t>(i + 3 * k)] = static_cast<float>(0.5 + 0.25 * ((i + 2 * k) % 3));
  p.act = {7.0f, 5.0f, 6.0f};
  p.dose.nd = 2;
  p.dose.ng = ng;
  for (int k = 0; k < ng; ++k) {
    p.dose.dcs.push_back(1.0f);
    p.dose.dcs.push_back(static_cast<float>(k + 1));
  }
  return p;
}

QuadForm form_of(const Problem& p) {
  return build_quadform(p.na, p.ng, p.wt.data(), p.na, p.sigma.data(), p.na, p.act.data());
}

// The form's value from scratch: C0 - B.PHI + 1/2 PHI'A PHI, extended.
long double q_of(const QuadForm& f, const std::vector<double>& phi) {
  long double q = f.C0;
  for (int k = 1; k <= f.ng; ++k) {
    q -=
        static_cast<long double>(f.B[static_cast<size_t>(k - 1)]) * phi[static_cast<size_t>(k - 1)];
    for (int l = 1; l <= f.ng; ++l)
      q += 0.5L * f.a(k, l) * phi[static_cast<size_t>(k - 1)] * phi[static_cast<size_t>(l - 1)];
  }
  return q;
}

WalkState start_state(const QuadForm& f, const DoseResponses& r, std::vector<double> phi) {
  WalkState w;
  w.phi8 = std::move(phi);
  w.ap.assign(w.phi8.size(), 0.0);
  w.dcur.assign(static_cast<size_t>(r.nd), 0.0f);
  w.izog.assign(w.phi8.size(), 0);
  MCSYNC(f, r, w);
  return w;
}

}  // namespace

TEST(Randm, SequenceFromPointTwoInExtendedPrecision) {
  // Values worked out by an exact-rational emulation of 64-bit-mantissa
  // arithmetic in the same order of operations; a double computation or
  // another order of the five factors leaves this sequence within a few
  // dozen steps.
  double x = kRandmStart;
  RANDM(x);
  EXPECT_NEAR(x, 0.64630535, 5e-9);
  EXPECT_EQ(x, 0x1.4ae888cf137acp-1);
  RANDM(x);
  EXPECT_NEAR(x, 0.81462785, 5e-9);
  EXPECT_EQ(x, 0x1.a116e6a24c152p-1);
  Randm r;
  for (int n = 1; n < 1000; ++n) (void)r.next();
  EXPECT_EQ(r.next(), 0x1.b764194346180p-1);  // number 1000
  for (int n = 1001; n < 5000; ++n) (void)r.next();
  EXPECT_EQ(r.next(), 0x1.d73f4a251fb9cp-2);  // number 5000
}

TEST(Randm, DoublePrecisionWouldGiveAnotherSequence) {
  double x = kRandmStart;
  double y = kRandmStart;
  int first_difference = 0;
  for (int n = 1; n <= 200 && first_difference == 0; ++n) {
    RANDM(x);
    const double a = y + kRandmShift;
    const double p = a * a * a * a * a;
    y = p - std::floor(p);
    if (x != y) first_difference = n;
  }
  EXPECT_GT(first_difference, 0);
}

TEST(QuadForm, UnitWeightsGiveTheTextbookForm) {
  // sd = 1 for every activity: Wt = 1, A = S'S, B = S'a, C0 = sum a^2 / 2.
  Problem p = small_problem();
  p.wt = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const QuadForm f = form_of(p);
  for (int k = 1; k <= 3; ++k) {
    double b = 0.0;
    for (int i = 0; i < 3; ++i)
      b += double(p.sigma[static_cast<size_t>(i + 3 * (k - 1))]) * p.act[static_cast<size_t>(i)];
    EXPECT_DOUBLE_EQ(f.B[static_cast<size_t>(k - 1)], b);
    for (int l = 1; l <= 3; ++l) {
      double a = 0.0;
      for (int i = 0; i < 3; ++i)
        a += double(p.sigma[static_cast<size_t>(i + 3 * (k - 1))]) *
             p.sigma[static_cast<size_t>(i + 3 * (l - 1))];
      EXPECT_DOUBLE_EQ(f.a(k, l), a);
    }
    EXPECT_DOUBLE_EQ(f.D[static_cast<size_t>(k - 1)], std::sqrt(f.a(k, k)));
  }
  EXPECT_DOUBLE_EQ(f.C0, 0.5 * (49.0 + 25.0 + 36.0));
}

TEST(QuadForm, TwiceChiqfIsTheChiSquareOfTheSpectrum) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  const std::vector<double> phi = {1.5, 2.5, 4.0};
  std::vector<double> ap(3);
  form_product(f, phi.data(), ap.data());
  // Chi-square from the activities: (a - S PHI)' Wt (a - S PHI).
  double res[3];
  for (int i = 0; i < 3; ++i) {
    res[i] = p.act[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k)
      res[i] -= double(p.sigma[static_cast<size_t>(i + 3 * k)]) * phi[static_cast<size_t>(k)];
  }
  double chi = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      chi += res[i] * double(p.wt[static_cast<size_t>(i + 3 * j)]) * res[j];
  EXPECT_NEAR(2.0 * CHIQF(f.C0, ap.data(), f.B.data(), phi.data(), 3), chi, 1e-5 * f.C0);
  EXPECT_EQ(CHIQF(f.C0, ap.data(), f.B.data(), phi.data(), 0), f.C0);
}

// One move with chosen groups: the change of Q is the exact change of the
// form, the spectrum, AP, the dose values and IZOG follow, and the move draws
// five numbers (six when Q rises).
struct MoveCase {
  const char* what;
  int k1, k2, k3;
  double x2;  // transfer number
  double x5;  // shift number
  std::vector<double> expect_phi;
  std::vector<int64_t> expect_izog;
};

TEST(Mcstep, AcceptedMovesChangeTheFormExactly) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  const double delt = 0.3;
  auto t_of = [&](int k1, double x2) { return delt * x2 / f.D[static_cast<size_t>(k1 - 1)]; };
  auto s_of = [&](int k3, double x5) {
    return (1.0 - 2.0 * x5) * delt / f.D[static_cast<size_t>(k3 - 1)];
  };
  const std::vector<double> phi0 = {2.0, 3.0, 4.0};
  std::vector<MoveCase> cases = {
      {"three groups", 1, 2, 3, 0.6, 0.2, {}, {1, 1, 1}},
      {"K1 = K2: a pure shift of K3", 2, 2, 1, 0.6, 0.9, {}, {1, 0, 0}},
      {"K3 = K1", 1, 3, 1, 0.4, 0.3, {}, {2, 0, 1}},
      {"K3 = K2", 2, 1, 1, 0.5, 0.7, {}, {2, 1, 0}},
      {"one group thrice", 3, 3, 3, 0.5, 0.1, {}, {0, 0, 1}},
  };
  for (MoveCase& c : cases) {
    const double t = t_of(c.k1, c.x2);
    const double s = s_of(c.k3, c.x5);
    std::vector<double> e = phi0;
    if (c.k1 != c.k2) {
      e[static_cast<size_t>(c.k1 - 1)] -= t;
      e[static_cast<size_t>(c.k2 - 1)] += t;
    }
    e[static_cast<size_t>(c.k3 - 1)] += s;
    c.expect_phi = e;
  }
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    WalkState w = start_state(f, p.dose, phi0);
    const double q0 = w.q;
    // TEMPE1 = 0: a rise of Q is always taken (P = 1).
    Script s{
        {group_number(c.k1, 3), c.x2, group_number(c.k2, 3), group_number(c.k3, 3), c.x5, 0.999}};
    const Move m = MCSTEP(s, MoveParams{delt, 0.0}, f, p.dose, w);
    ASSERT_TRUE(m == Move::Yes || m == Move::Yes1);
    const long double exact = q_of(f, c.expect_phi) - q_of(f, phi0);
    EXPECT_NEAR(w.q - q0, static_cast<double>(exact), 1e-13 * f.C0);
    EXPECT_EQ(m == Move::Yes, exact <= 0.0L);
    EXPECT_EQ(s.used, m == Move::Yes ? 5u : 6u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(w.phi8[static_cast<size_t>(k)], c.expect_phi[static_cast<size_t>(k)], 1e-15);
      EXPECT_EQ(w.izog[static_cast<size_t>(k)], c.expect_izog[static_cast<size_t>(k)]);
    }
    std::vector<double> ap(3);
    form_product(f, w.phi8.data(), ap.data());
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(w.ap[static_cast<size_t>(k)], ap[static_cast<size_t>(k)],
                  1e-13 * std::fabs(ap[static_cast<size_t>(k)]));
    std::vector<float> dose(2);
    dose_values(p.dose, w.phi8.data(), dose.data());
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(w.dcur[static_cast<size_t>(i)], dose[static_cast<size_t>(i)],
                  1e-5f * dose[static_cast<size_t>(i)]);
    EXPECT_EQ(w.yes + w.yes1, 1);
  }
}

TEST(Mcstep, RefusedMovesChangeNothingButTheStream) {
  struct Case {
    const char* what;
    std::vector<double> phi;
    std::vector<double> numbers;
    double tempe1;
    Move expect;
    size_t drawn;
  };
  // Activities that the spectrum (2, 3, 4) fits exactly: every move from it
  // raises Q.
  Problem p = small_problem();
  for (int i = 0; i < 3; ++i) {
    double a = 0.0;
    for (int k = 0; k < 3; ++k) a += double(p.sigma[static_cast<size_t>(i + 3 * k)]) * (k + 2);
    p.act[static_cast<size_t>(i)] = static_cast<float>(a);
  }
  const QuadForm f = form_of(p);
  const double g1 = group_number(1, 3), g2 = group_number(2, 3), g3 = group_number(3, 3);
  const std::vector<Case> cases = {
      // A transfer larger than group K1 holds: refused before K2 is drawn.
      {"group K1 drained", {0.01, 3.0, 4.0}, {g1, 0.99}, 0.0, Move::DrainK1, 2},
      // K3 = K1 with the shift taking it below zero after the transfer.
      {"K3 negative", {0.2, 3.0, 4.0}, {g1, 0.5, g2, g1, 0.999}, 0.0, Move::NegativeK3, 5},
      // A large rise of Q at a high temperature parameter, drawn against.
      {"refused by chance", {2.0, 3.0, 4.0}, {g3, 0.9, g1, g2, 0.0, 0.99}, 1.0e6, Move::Chance, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkState w = start_state(f, p.dose, c.phi);
    const WalkState before = w;
    Script s{c.numbers};
    EXPECT_EQ(MCSTEP(s, MoveParams{0.3, c.tempe1}, f, p.dose, w), c.expect);
    EXPECT_EQ(s.used, c.drawn);
    EXPECT_EQ(w.phi8, before.phi8);
    EXPECT_EQ(w.ap, before.ap);
    EXPECT_EQ(w.q, before.q);
    EXPECT_EQ(w.izog, before.izog);
    EXPECT_EQ(w.yes + w.yes1, 0);
  }
}

TEST(Mcstep, GroupsNobodySeesStopTheMoveWhenDrawn) {
  // Group 2 has no response in any activity reaction: A(2,2) = 0, D(2) = 0.
  Problem p = small_problem();
  for (int i = 0; i < 3; ++i) p.sigma[static_cast<size_t>(i + 3)] = 0.0f;
  const QuadForm f = form_of(p);
  ASSERT_EQ(f.D[1], 0.0);
  const double g1 = group_number(1, 3), g2 = group_number(2, 3), g3 = group_number(3, 3);
  const struct {
    std::vector<double> numbers;
    Move expect;
    size_t drawn;
  } cases[] = {
      {{g2}, Move::UncoveredK1, 1},
      {{g1, 0.5, g2}, Move::UncoveredK2, 3},
      {{g1, 0.5, g3, g2}, Move::UncoveredK3, 4},
  };
  for (const auto& c : cases) {
    WalkState w = start_state(f, p.dose, {2.0, 3.0, 4.0});
    Script s{c.numbers};
    EXPECT_EQ(MCSTEP(s, MoveParams{0.3, 1.0}, f, p.dose, w), c.expect);
    EXPECT_EQ(s.used, c.drawn);
    EXPECT_EQ(w.phi8[1], 3.0);
  }
  // A long walk never moves the group.
  WalkState w = start_state(f, p.dose, {2.0, 3.0, 4.0});
  Randm r;
  for (int m = 0; m < 20000; ++m) (void)MCSTEP(r, MoveParams{0.3, 1.0}, f, p.dose, w);
  EXPECT_EQ(w.phi8[1], 3.0);
  EXPECT_EQ(w.izog[1], 0);
  EXPECT_GT(w.izog[0], 0);
}

TEST(Mcstep, SpecialParameters) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  {
    // DELT = 0: nothing changes, Q stays, every move is a YES and counts.
    WalkState w = start_state(f, p.dose, {2.0, 3.0, 4.0});
    const WalkState before = w;
    Randm r;
    for (int m = 0; m < 100; ++m)
      EXPECT_EQ(MCSTEP(r, MoveParams{0.0, 1.0}, f, p.dose, w), Move::Yes);
    EXPECT_EQ(w.phi8, before.phi8);
    EXPECT_EQ(w.q, before.q);
    EXPECT_EQ(w.yes, 100);
    EXPECT_GT(w.izog[0] + w.izog[1] + w.izog[2], 100);
  }
  {
    // TEMPE1 = 0: every move that raises Q is taken.
    WalkState w = start_state(f, p.dose, {2.0, 3.0, 4.0});
    Randm r;
    int64_t refused = 0;
    for (int m = 0; m < 1000; ++m) {
      const Move mv = MCSTEP(r, MoveParams{0.3, 0.0}, f, p.dose, w);
      EXPECT_NE(mv, Move::Chance);
      if (mv != Move::Yes && mv != Move::Yes1) ++refused;
    }
    EXPECT_GT(w.yes1, 0);
    EXPECT_EQ(w.yes + w.yes1 + refused, 1000);
  }
  {
    // One group: every move is a pure shift of it.
    const Problem p1 = small_problem(1);
    const QuadForm f1 = form_of(p1);
    WalkState w = start_state(f1, p1.dose, {3.0});
    Script s{{0.3, 0.5, 0.7, 0.1, 0.25, 0.0}};
    const double s_expected = (1.0 - 2.0 * 0.25) * 0.3 / f1.D[0];
    const Move m = MCSTEP(s, MoveParams{0.3, 1.0}, f1, p1.dose, w);
    ASSERT_TRUE(m == Move::Yes || m == Move::Yes1);
    EXPECT_EQ(w.phi8[0], 3.0 + s_expected);
    EXPECT_EQ(w.izog[0], 1);
  }
}

TEST(Mcsync, RecomputesWhatTheMovesUpdateStepByStep) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  WalkState w = start_state(f, p.dose, {2.0, 3.0, 4.0});
  Randm r;
  for (int m = 0; m < 50000; ++m) (void)MCSTEP(r, MoveParams{0.3, 1.0}, f, p.dose, w);
  ASSERT_GT(w.yes + w.yes1, 1000);
  // Recomputed here in the order of the definitions.
  std::vector<double> ap(3, 0.0);
  for (int k = 1; k <= 3; ++k)
    for (int l = 1; l <= 3; ++l)
      ap[static_cast<size_t>(k - 1)] += f.a(l, k) * w.phi8[static_cast<size_t>(l - 1)];
  double sum = 0.0;
  for (int k = 0; k < 3; ++k)
    sum -= (f.B[static_cast<size_t>(k)] - 0.5 * ap[static_cast<size_t>(k)]) *
           w.phi8[static_cast<size_t>(k)];
  const double q = sum + f.C0;
  // The step-by-step values have drifted by rounding only.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(w.ap[static_cast<size_t>(k)], ap[static_cast<size_t>(k)],
                1e-10 * std::fabs(ap[static_cast<size_t>(k)]));
  EXPECT_NEAR(w.q, q, 1e-9 * f.C0);
  MCSYNC(f, p.dose, w);
  EXPECT_EQ(w.ap, ap);
  EXPECT_EQ(w.q, q);
  std::vector<float> dose(2);
  dose_values(p.dose, w.phi8.data(), dose.data());
  EXPECT_EQ(w.dcur, dose);
}

// ------------------------------------------------------------ loop statistics

namespace {

struct WalkRun {
  std::vector<LoopReport> loops;
  WalkResults res;
  WalkState w;
};

template <class Stream>
WalkRun walk(Stream& rng, const Problem& p, const QuadForm& f, const LoopParams& lp,
             const MoveParams& mp, std::vector<double> phi0, const std::vector<double>& widths) {
  WalkRun run;
  run.w = start_state(f, p.dose, std::move(phi0));
  run.res = run_walk(rng, mp, lp, f, p.dose, run.w, widths, p.na,
                     [&](const LoopReport& r) { run.loops.push_back(r); });
  return run;
}

}  // namespace

TEST(WalkStatistics, OneStateIsTheStartSpectrumWithoutMoves) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  Script none;
  const WalkRun run = walk(none, p, f, LoopParams{1, 1, 1000}, MoveParams{0.3, 1.0},
                           {2.0, 3.0, 4.0}, {1.0, 2.0, 4.0});
  EXPECT_EQ(none.used, 0u);
  ASSERT_EQ(run.loops.size(), 1u);
  EXPECT_EQ(run.loops[0].moves, 0);
  EXPECT_TRUE(std::isnan(run.loops[0].yes));  // no move made: no percentage
  EXPECT_EQ(run.res.mean, (std::vector<double>{2.0, 3.0, 4.0}));
  EXPECT_EQ(run.res.per_mev, (std::vector<float>{2.0f, 1.5f, 1.0f}));
  for (double c : run.res.cov) EXPECT_EQ(c, 0.0);
  for (float t : run.res.total) EXPECT_EQ(t, 0.0f);
}

TEST(WalkStatistics, IdentitiesOfARun) {
  const Problem p = small_problem();
  const QuadForm f = form_of(p);
  const std::vector<double> widths = {0.5, 1.0, 3.0};
  Randm rng;
  const LoopParams lp{40, 6, 25};
  const WalkRun run = walk(rng, p, f, lp, MoveParams{0.3, 1.0}, {2.0, 3.0, 4.0}, widths);
  ASSERT_EQ(run.loops.size(), 6u);
  for (const LoopReport& r : run.loops) {
    EXPECT_EQ(r.moves, (r.mlauf - 1) * lp.mxmo);
    EXPECT_NEAR(r.yes + r.yes1 + r.no, 100.0, 1e-9);
  }
  EXPECT_EQ(run.loops.back().mlauf, int64_t{lp.ml1} * lp.ml2);
  EXPECT_EQ(run.w.yes + run.w.yes1 > 0, true);
  for (int k = 0; k < 3; ++k) {
    const double tw =
        double(run.res.total[static_cast<size_t>(k)]) * widths[static_cast<size_t>(k)];
    EXPECT_NEAR(run.res.cov[static_cast<size_t>(k * 4)], tw * tw, 1e-6 * tw * tw);
    EXPECT_GT(run.res.cov[static_cast<size_t>(k * 4)], 0.0);
  }
  // The mean norm of the states is the sum of the mean group values.
  EXPECT_NEAR(run.loops.back().norm, run.res.norm, 1e-6 * run.res.norm);
  // The last loop's mean spectrum is the result.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(run.loops.back().y[static_cast<size_t>(k)], run.res.per_mev[static_cast<size_t>(k)]);
  EXPECT_EQ(run.loops.back().y[3], 0.0f);
}

// A target known in closed form: a unit cross-section matrix, unit
// deviations (Wt = 1, all D(K) = 1, so the proposal is symmetric) and
// activities that the spectrum PHI0 fits exactly, the walk started there.
// exp(-TEMPE1 chi2 / 2) is then a normal distribution about PHI0 with the
// covariance A^-1/TEMPE1 = 1/TEMPE1 and a mean chi-square of NG/TEMPE1.
// The bounds come from the scatter of the run's own loop means.
TEST(WalkStatistics, SamplesTheNormalTargetOfAnExactFit) {
  constexpr int ng = 3;
  Problem p;
  p.na = ng;
  p.ng = ng;
  p.wt = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  p.sigma = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  p.act = {6.0f, 5.0f, 7.0f};
  p.dose.nd = 0;
  p.dose.ng = ng;
  const QuadForm f = form_of(p);
  const std::vector<double> phi0 = {6.0, 5.0, 7.0};
  for (double tempe1 : {1.0, 4.0}) {
    SCOPED_TRACE(tempe1);
    Randm rng;
    const LoopParams lp{2000, 20, 10};
    const WalkRun run =
        walk(rng, p, f, lp, MoveParams{1.2 / std::sqrt(tempe1), tempe1}, phi0, {1.0, 1.0, 1.0});
    double n_eff = 1e300;
    for (int k = 0; k < ng; ++k) {
      const double m = run.res.mean[static_cast<size_t>(k)];
      // Scatter of the loop means, hence the error of their mean.
      const double b = run.res.bias[static_cast<size_t>(k)] * m / 100.0;
      const double err = b / std::sqrt(lp.ml2 - 1.0);
      EXPECT_NEAR(m, phi0[static_cast<size_t>(k)], 5.0 * err);
      EXPECT_LT(err, 0.05 / std::sqrt(tempe1));
      // States per independent state: from the variance and the error.
      const double var = run.res.cov[static_cast<size_t>(k * (ng + 1))];
      n_eff = std::min(n_eff, var / (err * err));
    }
    ASSERT_GT(n_eff, 100.0);
    for (int k = 0; k < ng; ++k) {
      for (int l = 0; l < ng; ++l) {
        const double c = run.res.cov[static_cast<size_t>(k + l * ng)] * tempe1;
        if (k == l)
          EXPECT_NEAR(c, 1.0, 5.0 * std::sqrt(2.0 / n_eff));
        else
          EXPECT_NEAR(c, 0.0, 5.0 / std::sqrt(n_eff));
      }
    }
    EXPECT_NEAR(run.res.chi2, ng / tempe1, 5.0 * std::sqrt(2.0 * ng / n_eff) / tempe1);
  }
}

TEST(WalkStatistics, QuotientsWithoutAValueAreNaN) {
  // DELT = 0: chi-square never scatters, so LAMBDA has no value; a dose
  // reaction without response has the mean 0, so its percentages have none.
  Problem p = small_problem();
  for (int k = 0; k < 3; ++k) p.dose.dcs[static_cast<size_t>(2 * k + 1)] = 0.0f;
  const QuadForm f = form_of(p);
  Randm rng;
  const WalkRun run =
      walk(rng, p, f, LoopParams{10, 3, 5}, MoveParams{0.0, 1.0}, {2.0, 3.0, 4.0}, {1, 1, 1});
  for (const LoopReport& r : run.loops) {
    EXPECT_TRUE(std::isnan(r.lambda));
    EXPECT_EQ(r.dose_mean[1], 0.0);
    EXPECT_TRUE(std::isnan(r.dose_sd[1]));
    EXPECT_TRUE(std::isnan(r.dose_bias[1]));
    EXPECT_FALSE(std::isnan(r.dose_sd[0]));
    EXPECT_EQ(r.yes, 100.0);
  }
}

TEST(Updates, VectorUpdatesRoundEveryElementAsTheScalarFormula) {
  // Lengths around the vector widths, values whose sums round.
  for (int n = 0; n <= 19; ++n) {
    std::vector<double> ap(static_cast<size_t>(n)), a1(ap), a2(ap), a3(ap);
    std::vector<float> dc(static_cast<size_t>(n)), r1(dc), r2(dc), r3(dc);
    for (int j = 0; j < n; ++j) {
      const size_t s = static_cast<size_t>(j);
      ap[s] = 1.0 / (j + 3.0);
      a1[s] = std::sqrt(j + 2.0);
      a2[s] = -1.0 / (j + 7.0);
      a3[s] = std::cos(j + 0.5);
      dc[s] = static_cast<float>(0.1 * (j + 1));
      r1[s] = static_cast<float>(1.0 / (j + 1.5));
      r2[s] = static_cast<float>(std::sin(j + 1.0));
      r3[s] = static_cast<float>(std::exp(-0.3 * j));
    }
    const double d1 = 0.1234567, d2 = -0.7654321, d3 = 1.0 / 3.0;
    std::vector<double> ap3 = ap, ap1 = ap;
    vorn::montecarlo::detail::ap_add3(ap3.data(), a1.data(), d1, a2.data(), d2, a3.data(), d3, n);
    vorn::montecarlo::detail::ap_add1(ap1.data(), a1.data(), d1, n);
    std::vector<float> dc3 = dc, dc1 = dc;
    vorn::montecarlo::detail::dose_add3(dc3.data(), r1.data(), d1, r2.data(), d2, r3.data(), d3, n);
    vorn::montecarlo::detail::dose_add1(dc1.data(), r1.data(), d1, n);
    for (int j = 0; j < n; ++j) {
      const size_t s = static_cast<size_t>(j);
      EXPECT_EQ(ap3[s], ((ap[s] + a1[s] * d1) + a2[s] * d2) + a3[s] * d3) << n << " " << j;
      EXPECT_EQ(ap1[s], ap[s] + a1[s] * d1);
      float v = static_cast<float>(double(dc[s]) + double(r1[s]) * d1);
      v = static_cast<float>(double(v) + double(r2[s]) * d2);
      EXPECT_EQ(dc3[s], static_cast<float>(double(v) + double(r3[s]) * d3)) << n << " " << j;
      EXPECT_EQ(dc1[s], static_cast<float>(double(dc[s]) + double(r1[s]) * d1));
    }
  }
}
