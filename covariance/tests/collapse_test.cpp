// The collapse of NI-type covariance tables onto coarse groups, against the
// matrix worked out here another way: u_I(k), the share of coarse group I's
// response that falls into table interval k (an integral over the fine
// groups of sigma * W per unit energy), gives the relative covariance
// u_I^T S u_I2 for the relative types; for the absolute types the shares of
// the weighting fluence over XS(I) * XS(I2).
#include "covariance/collapse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace vorn::covariance {
namespace {

// Five fine groups 1-2-4-5-7-8 MeV (in eV), two coarse groups 1-3-8 MeV:
// the coarse boundary 3 MeV cuts fine group 2.
Jurn7mGroups small_groups(std::vector<float> ec = {1.0e6f, 3.0e6f, 8.0e6f}) {
  Jurn7mGroups g;
  g.EF = {1.0e6f, 2.0e6f, 4.0e6f, 5.0e6f, 7.0e6f, 8.0e6f};
  g.MPL1 = 6;
  g.NF = 5;
  g.W = {0.7f, 1.3f, 0.4f, 0.9f, 0.2f};
  g.EC = std::move(ec);
  g.NGUSER = static_cast<int32_t>(g.EC.size()) - 1;
  overlap_ranges(g);
  return g;
}

const std::vector<float> kSigma = {1.0f, 2.0f, 3.0f, 0.5f, 4.0f};

// The integral over [a, b] inside coarse group i of the weighting fluence
// density times sigma (or times 1): each fine group spreads its weight
// evenly over its width.
double integral(const Jurn7mGroups& g, const std::vector<float>& sigma, int i, double a, double b,
                bool with_sigma = true) {
  double s = 0.0;
  for (int k = 1; k <= g.NF; ++k) {
    const double lo = std::max({static_cast<double>(g.ef(k)), static_cast<double>(g.ec(i)), a});
    const double hi =
        std::min({static_cast<double>(g.ef(k + 1)), static_cast<double>(g.ec(i + 1)), b});
    if (hi <= lo) continue;
    const double density = g.w(k) / (static_cast<double>(g.ef(k + 1)) - g.ef(k));
    s += density * (hi - lo) * (with_sigma ? sigma[static_cast<size_t>(k - 1)] : 1.0);
  }
  return s;
}

// u_I(k) for the intervals of a table.
std::vector<double> shares(const Jurn7mGroups& g, const std::vector<float>& sigma, int i,
                           const std::vector<double>& e, bool with_sigma = true) {
  const double whole = integral(g, sigma, i, -1e300, 1e300, with_sigma);
  std::vector<double> u;
  for (size_t k = 0; k + 1 < e.size(); ++k)
    u.push_back(integral(g, sigma, i, e[k], e[k + 1], with_sigma) / whole);
  return u;
}

NiTable table(int lb, const std::vector<double>& e, const std::vector<double>& f) {
  NiTable t;
  t.LB = lb;
  t.NE = static_cast<int32_t>(e.size());
  for (double x : e) t.EENDF.push_back(static_cast<float>(x));
  for (double x : f) t.F.push_back(static_cast<float>(x));
  t.LTP = 1;
  t.E2 = {0.0f};
  t.F2 = {0.0f};
  return t;
}

CoarseCovariance collapse(const Jurn7mGroups& g, const std::vector<float>& sigma,
                          const std::vector<NiTable>& tables) {
  const Jurn7mResponse r = coarse_response(g, "RX", 1, 2, sigma);
  CoarseCovariance cov;
  for (const NiTable& t : tables) collapse_table(g, r, t, cov);
  return cov;
}

// Expected relative covariance u_I^T M u_I2 with M(k, k2) given.
double quadratic(const std::vector<double>& u1, const std::vector<double>& u2,
                 const std::function<double(size_t, size_t)>& m) {
  double s = 0.0;
  for (size_t k = 0; k < u1.size(); ++k)
    for (size_t k2 = 0; k2 < u2.size(); ++k2) s += u1[k] * m(k, k2) * u2[k2];
  return s;
}

void expect_matrix(const CoarseCovariance& cov, int n,
                   const std::function<double(int, int)>& expected) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double want = expected(i, j);
      EXPECT_NEAR(cov.at(i, j), want, 2e-6 * std::fabs(want) + 1e-12) << i << "," << j;
    }
}

TEST(Response, PhiRXsAndRange) {
  const Jurn7mGroups g = small_groups();
  EXPECT_EQ(g.JLOW, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(g.JHIGH, (std::vector<int32_t>{2, 5}));
  const Jurn7mResponse r = coarse_response(g, "RX", 1, 2, kSigma);
  // Coarse group 1 holds fine group 1 and half of fine group 2.
  EXPECT_FLOAT_EQ(r.phi(1), 0.7f + 0.65f);
  EXPECT_FLOAT_EQ(r.r(1), 0.7f * 1.0f + 0.65f * 2.0f);
  EXPECT_FLOAT_EQ(r.phi(2), 0.65f + 0.4f + 0.9f + 0.2f);
  EXPECT_FLOAT_EQ(r.r(2), 0.65f * 2.0f + 0.4f * 3.0f + 0.9f * 0.5f + 0.2f * 4.0f);
  EXPECT_FLOAT_EQ(r.xs(1), r.r(1) / r.phi(1));
  EXPECT_EQ(r.IFG, 1);
  EXPECT_EQ(r.ILG, 2);
  EXPECT_EQ(r.WS, r.WS2);

  // A threshold reaction: no response in group 1; no response at all.
  const Jurn7mResponse t = coarse_response(g, "RX", 1, 2, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
  EXPECT_EQ(t.IFG, 2);
  EXPECT_EQ(t.ILG, 2);
  EXPECT_EQ(t.xs(1), 0.0f);
  const Jurn7mResponse z = coarse_response(g, "RX", 1, 2, std::vector<float>(5, 0.0f));
  EXPECT_EQ(z.IFG, 3);
  EXPECT_EQ(z.ILG, 2);
}

// Coarse groups below, across and above the fine groups: the fine groups
// overlapping each (none for the groups outside), a weighting fluence of 0
// and a cross section of 0 there, and the listing's list of such groups.
TEST(Response, CoarseGroupsBeyondTheFineGroups) {
  const Jurn7mGroups g = small_groups({0.1e6f, 0.5e6f, 1.5e6f, 7.5e6f, 9.0e6f, 10.0e6f});
  EXPECT_EQ(g.JLOW, (std::vector<int32_t>{1, 1, 1, 5, 1}));
  EXPECT_EQ(g.JHIGH, (std::vector<int32_t>{0, 1, 5, 5, 0}));
  EXPECT_EQ(groups_beyond_fine(g), (std::vector<int>{1, 2, 4, 5}));
  const Jurn7mResponse r = coarse_response(g, "RX", 1, 2, kSigma);
  EXPECT_EQ(r.phi(1), 0.0f);
  EXPECT_EQ(r.xs(1), 0.0f);
  EXPECT_EQ(r.xs(5), 0.0f);
  EXPECT_FLOAT_EQ(r.phi(2), 0.35f);
  EXPECT_FLOAT_EQ(r.xs(2), 1.0f);
  EXPECT_FLOAT_EQ(r.xs(4), 4.0f);
  EXPECT_EQ(r.IFG, 2);
  EXPECT_EQ(r.ILG, 4);
  // The collapse over such groups ends: a fully correlated 1 % everywhere.
  CoarseCovariance cov = collapse(g, kSigma, {table(1, {1.0e-5, 2.0e7}, {1.0e-4, 0.0})});
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) EXPECT_NEAR(cov.at(i, j), 1.0e-4, 1e-10);
  EXPECT_EQ(cov.at(1, 1), 0.0f);
  EXPECT_EQ(cov.at(5, 5), 0.0f);
}

// One case per type against u^T S u.  The table's intervals cut the fine
// and coarse groups; the table starts inside fine group 1, whose upper
// boundary lies in the table's second interval: the piece that straddles
// the first energy counts from interval 1 on.
TEST(Collapse, EachTypeAgainstTheShares) {
  const Jurn7mGroups g = small_groups();
  const std::vector<double> e = {1.2e6, 1.6e6, 4.5e6, 6.0e6, 2.0e7};
  const std::vector<double> f = {0.01, 0.04, 0.09, 0.0025, 0.0};
  const std::vector<double> u1 = shares(g, kSigma, 1, e), u2 = shares(g, kSigma, 2, e);
  auto u = [&](int i) { return i == 1 ? u1 : u2; };
  const Jurn7mResponse r = coarse_response(g, "RX", 1, 2, kSigma);

  // LB 1: uncorrelated intervals, fully correlated inside each.
  expect_matrix(collapse(g, kSigma, {table(1, e, f)}), 2, [&](int i, int j) {
    return quadratic(u(i), u(j), [&](size_t k, size_t k2) { return k == k2 ? f[k] : 0.0; });
  });
  // LB 2: fully correlated over the table.
  expect_matrix(collapse(g, kSigma, {table(2, e, f)}), 2, [&](int i, int j) {
    return quadratic(u(i), u(j), [&](size_t k, size_t k2) { return f[k] * f[k2]; });
  });
  // LB 5: a full matrix of the intervals.
  NiTable t5 = table(5, e, {});
  const double s[4][4] = {{0.02, 0.004, -0.001, 0.0},
                          {0.004, 0.03, 0.006, 0.001},
                          {-0.001, 0.006, 0.05, 0.002},
                          {0.0, 0.001, 0.002, 0.01}};
  for (auto& row : s)
    for (double v : row) t5.S.push_back(static_cast<float>(v));
  expect_matrix(collapse(g, kSigma, {t5}), 2, [&](int i, int j) {
    return quadratic(u(i), u(j), [&](size_t k, size_t k2) { return s[k][k2]; });
  });
  // LB 0: absolute covariances (barn^2), shares of the weighting fluence.
  expect_matrix(collapse(g, kSigma, {table(0, e, f)}), 2, [&](int i, int j) {
    const std::vector<double> v1 = shares(g, kSigma, i, e, false);
    const std::vector<double> v2 = shares(g, kSigma, j, e, false);
    return quadratic(v1, v2, [&](size_t k, size_t k2) { return k == k2 ? f[k] : 0.0; }) /
           (static_cast<double>(r.xs(i)) * r.xs(j));
  });
  // LB 1 and LB 5 in one section add up.
  const CoarseCovariance a = collapse(g, kSigma, {table(1, e, f)});
  const CoarseCovariance b = collapse(g, kSigma, {t5});
  expect_matrix(collapse(g, kSigma, {table(1, e, f), t5}), 2,
                [&](int i, int j) { return static_cast<double>(a.at(i, j)) + b.at(i, j); });
}

// LB 8: independent variances of the fine pieces, each the interval's value
// times the interval's width over the piece's width; diagonal in the coarse
// groups.  Table energies on fine boundaries, so every piece lies in one
// interval.
TEST(Collapse, Lb8IsDiagonal) {
  const Jurn7mGroups g = small_groups();
  const std::vector<double> e = {1.0e6, 4.0e6, 8.0e6};
  const std::vector<double> f = {2.0e-3, 5.0e-3, 0.0};
  const CoarseCovariance cov = collapse(g, kSigma, {table(8, e, f)});
  const Jurn7mResponse r = coarse_response(g, "RX", 1, 2, kSigma);
  // Pieces (fine group, width in eV, weighting fluence, interval).
  struct P {
    int i, k;
    double width, phi;
    int interval;
  };
  const P pieces[] = {{1, 1, 1e6, 0.7, 0}, {1, 2, 1e6, 0.65, 0}, {2, 2, 1e6, 0.65, 0},
                      {2, 3, 1e6, 0.4, 1}, {2, 4, 2e6, 0.9, 1},  {2, 5, 1e6, 0.2, 1}};
  double var[3] = {0, 0, 0};
  for (const P& p : pieces) {
    const double dk = e[static_cast<size_t>(p.interval) + 1] - e[static_cast<size_t>(p.interval)];
    var[p.i] += p.phi * p.phi * f[static_cast<size_t>(p.interval)] * dk / p.width;
  }
  EXPECT_NEAR(cov.at(1, 1), var[1] / (static_cast<double>(r.xs(1)) * r.xs(1) * r.phi(1) * r.phi(1)),
              1e-6 * cov.at(1, 1));
  EXPECT_NEAR(cov.at(2, 2), var[2] / (static_cast<double>(r.xs(2)) * r.xs(2) * r.phi(2) * r.phi(2)),
              1e-6 * cov.at(2, 2));
  EXPECT_EQ(cov.at(1, 2), 0.0f);
  EXPECT_EQ(cov.at(2, 1), 0.0f);
}

// Scaling every cross section by c leaves the relative types as they are and
// divides the absolute ones by c^2.
TEST(Collapse, ScalingTheCrossSections) {
  const Jurn7mGroups g = small_groups();
  const std::vector<double> e = {1.5e6, 2.5e6, 4.5e6, 6.0e6, 2.0e7};
  const std::vector<double> f = {0.01, 0.04, 0.09, 0.0025, 0.0};
  NiTable t5 = table(5, e, {});
  for (int k = 0; k < 16; ++k) t5.S.push_back(k % 5 == 0 ? 0.02f : 0.003f);
  const float c = 3.0f;
  std::vector<float> scaled = kSigma;
  for (float& x : scaled) x *= c;
  struct Case {
    NiTable t;
    double factor;
  };
  const Case cases[] = {{table(1, e, f), 1.0},
                        {table(2, e, f), 1.0},
                        {t5, 1.0},
                        {table(0, e, f), 1.0 / (c * c)},
                        {table(8, e, f), 1.0 / (c * c)}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.t.LB);
    const CoarseCovariance a = collapse(g, kSigma, {cs.t});
    const CoarseCovariance b = collapse(g, scaled, {cs.t});
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        if (cs.t.LB != 8 || i == j) {
          EXPECT_NE(a.at(i, j), 0.0f);
        }
        EXPECT_NEAR(b.at(i, j), a.at(i, j) * cs.factor, 1e-6 * std::fabs(a.at(i, j)));
      }
  }
}

// LB 3 and 4 with a second table: the shares are taken over the cells of
// both tables; LB 3 pairs a cell with the cells of the same second-table
// interval, LB 4 with every second-table interval of the same first-table
// interval.  The second table also starts inside a fine group.
TEST(Collapse, SecondTableTypes) {
  const Jurn7mGroups g = small_groups();
  const std::vector<double> e = {1.0e-5, 3.5e6, 2.0e7};
  const std::vector<double> f = {0.02, 0.05, 0.0};
  const std::vector<double> e2 = {1.2e6, 2.5e6, 6.0e6, 2.0e7};
  const std::vector<double> f2 = {0.3, 0.0, 0.7, 0.0};
  // The cells: first-table interval k, second-table interval l.
  auto cell_shares = [&](int i) {
    std::vector<std::vector<double>> u(2, std::vector<double>(3, 0.0));
    const double whole = integral(g, kSigma, i, -1e300, 1e300);
    for (size_t k = 0; k < 2; ++k)
      for (size_t l = 0; l < 3; ++l)
        u[k][l] =
            integral(g, kSigma, i, std::max(e[k], e2[l]), std::min(e[k + 1], e2[l + 1])) / whole;
    return u;
  };
  for (int lb : {3, 4}) {
    SCOPED_TRACE(lb);
    NiTable t = table(lb, e, f);
    t.LTP = 4;
    t.E2.clear();
    t.F2.clear();
    for (double x : e2) t.E2.push_back(static_cast<float>(x));
    for (double x : f2) t.F2.push_back(static_cast<float>(x));
    expect_matrix(collapse(g, kSigma, {t}), 2, [&](int i, int j) {
      const auto u1 = cell_shares(i), u2 = cell_shares(j);
      double s = 0.0;
      for (size_t k = 0; k < 2; ++k)
        for (size_t l = 0; l < 3; ++l)
          for (size_t l2 = 0; l2 < 3; ++l2) {
            if (lb == 3 && l2 != l) continue;
            const double m = lb == 3 ? f[k] * f2[l] : f[k] * f2[l] * f2[l2];
            s += u1[k][l] * m * u2[k][l2];
          }
      return s;
    });
  }
}

TEST(Collapse, IntervalIndex) {
  const std::vector<float> t = {1.0f, 2.0f, 4.0f};
  EXPECT_EQ(interval_index(t, 3, 0.5), 0);
  EXPECT_EQ(interval_index(t, 3, 1.0), 1);
  EXPECT_EQ(interval_index(t, 3, 3.9), 2);
  EXPECT_EQ(interval_index(t, 3, 4.0), 0);
}

TEST(Weights, OneOverEAndTheFloor) {
  // Equal ratios, equal weights, in any energy unit.
  const std::vector<float> w = one_over_e_weights({1.0f, 2.0f, 4.0f, 8.0f});
  EXPECT_FLOAT_EQ(w[0], static_cast<float>(std::log(2.0)));
  EXPECT_EQ(w[0], w[1]);
  EXPECT_EQ(w, one_over_e_weights({1.0e6f, 2.0e6f, 4.0e6f, 8.0e6f}));
  std::vector<float> v = {2.0f, 0.0f, -1.0f, 3.0f};
  floor_weights(v);
  EXPECT_EQ(v, (std::vector<float>{2.0f, 4.0e-12f, 4.0e-12f, 3.0f}));
}

}  // namespace
}  // namespace vorn::covariance
